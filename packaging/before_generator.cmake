# Read by CPack before each generator runs.

# Every time CPack writes into a package is clamped to this one, the same on every machine
# (source_date_epoch.py).
execute_process(
  COMMAND ${CPACK_RIDUCI_PYTHON} ${CPACK_RIDUCI_PACKAGING}/source_date_epoch.py
          ${CPACK_RIDUCI_SOURCE_DIR}
  OUTPUT_VARIABLE riduci_epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(ENV{SOURCE_DATE_EPOCH} ${riduci_epoch})

# Without dpkg-shlibdeps (Debian's dpkg-dev) CPack would make a .deb with no dependencies at all
# and only warn, so that stops the packaging.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(riduci_shlibdeps dpkg-shlibdeps)
  if(NOT riduci_shlibdeps)
    message(FATAL_ERROR "dpkg-shlibdeps is missing: apt-get install dpkg-dev")
  endif()
  # dpkg-shlibdeps looks for the libraries of the architecture it is told, in Debian's multiarch
  # folders. A cross-compiled program needs the target's installed there (libc6:arm64, say), or
  # dpkg-shlibdeps finds none and fails.
  set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  # What only Debian reads (the Debian changelog, lintian's overrides) goes beside what every
  # install gets: still one package, with both installed into it.
  list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 riduci_build_dir)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${riduci_build_dir} riduci debian /)
endif()

# Without rsvg-convert the build made no icons for the desktop's menus (librsvg2-bin).
if(CPACK_GENERATOR MATCHES "DEB|TGZ" AND NOT CPACK_RIDUCI_MENU_ICONS)
  message(FATAL_ERROR "rsvg-convert is missing, so riduci's menu icons are: "
                      "apt-get install librsvg2-bin, then build again")
endif()
