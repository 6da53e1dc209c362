# What a user receives, and how it is packed. On Windows, a zip: riduci.exe with its version
# resource and manifest, LEGGIMI.txt in Italian and the licence. On Linux, a .deb and a tarball: the
# program, its manual pages in English and Italian, its menu entry, icons and AppStream metainfo,
# the copyright and the README. The .deb alone also holds what only Debian reads (its changelog,
# lintian's overrides). Every package gets a SHA256SUMS beside it. Two builds of the same sources
# give the same bytes, whatever the machine, folder, clock, zone, locale or umask.

include(GNUInstallDirs)
# The folders a package holds are made by the install step, which would otherwise take their
# modes from the packer's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                                GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# What riduci does, in English, and who maintains it are in debian/control, which the source package
# reads too (riduci_summary, riduci_description, riduci_maintainer...). They give the Debian
# packages' summary and description, the manual page's name line, and, as a sentence, the menu
# entry's comment and what software centres say. project() holds the summary in Italian.
execute_process(COMMAND ${Python3_EXECUTABLE} ${riduci_packaging}/debian_control.py
                        ${PROJECT_SOURCE_DIR}/debian/control ${riduci_generated}/debian_control.cmake
                COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/control
                                                               ${riduci_packaging}/debian_control.py)
include(${riduci_generated}/debian_control.cmake)
set(CPACK_PACKAGE_CONTACT "${riduci_maintainer}")
set(CPACK_PACKAGE_VENDOR "${riduci_publisher}")

if(WIN32)
  # Notepad on older Windows shows LF-only text as one long line.
  configure_file(${riduci_packaging}/windows/LEGGIMI.txt.in ${riduci_generated}/LEGGIMI.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${riduci_generated}/LICENSE @ONLY
                 NEWLINE_STYLE CRLF)
  # Whoever unpacks the zip finds the program and what to read beside it, as Notepad on Windows 7
  # shows it. The README is left out: in English, it says again what LEGGIMI.txt says.
  install(TARGETS riduci RUNTIME DESTINATION .)
  install(FILES ${riduci_generated}/LEGGIMI.txt ${riduci_generated}/LICENSE DESTINATION .)

  # The installer that schools deploy, beside the zip: the very riduci.exe that was tested, with
  # LEGGIMI.txt and the licence, and Start-menu entries for the program and for LEGGIMI.txt.
  # Windows programs are 32-bit for every school PC, so only the 32-bit build makes one.
  if(riduci_windows_x86)
    find_program(WIXL wixl REQUIRED)  # Debian's wixl
    find_program(MSIINFO msiinfo REQUIRED)  # Debian's msitools
    find_program(MSIBUILD msibuild REQUIRED)
    # Made by installer.py, then signed as the program is, when the builder gives a key.
    function(riduci_installer version output)
      get_filename_component(name ${output} NAME)
      add_custom_command(
        OUTPUT ${output}
        COMMAND ${Python3_EXECUTABLE} ${riduci_packaging}/windows/installer.py --version ${version}
                --description "${PROJECT_DESCRIPTION}" --manufacturer "${riduci_publisher}"
                --program $<TARGET_FILE:riduci>
                --folder ${riduci_generated} --source-dir ${PROJECT_SOURCE_DIR} --wixl ${WIXL}
                --msiinfo ${MSIINFO} --msibuild ${MSIBUILD} ${output}
        COMMAND ${riduci_sign} ${output} ${name}
        DEPENDS riduci ${riduci_generated}/riduci.wxs
                ${riduci_generated}/LEGGIMI.txt ${riduci_generated}/LICENSE ${riduci_ico}
                ${riduci_packaging}/windows/installer.py ${riduci_packaging}/windows/sign.py
                ${riduci_packaging}/source_date_epoch.py VERBATIM)
    endfunction()
    configure_file(${riduci_packaging}/windows/riduci.wxs ${riduci_generated}/riduci.wxs COPYONLY)
    set(riduci_installer ${PROJECT_BINARY_DIR}/${riduci_windows_package}.msi)
    riduci_installer(${PROJECT_VERSION} ${riduci_installer})
    add_custom_target(riduci_installer ALL DEPENDS ${riduci_installer})
    # CPack's checksums cover it too.
    set(CPACK_RIDUCI_ALSO_SUMMED ${riduci_installer})
    if(RIDUCI_BUILD_TESTS)
      # The same package at an older version, which the installer's test upgrades from.
      set(riduci_older_version 0.1.0)
      set(riduci_older_installer ${PROJECT_BINARY_DIR}/test/riduci-${riduci_older_version}-${riduci_windows_name}.msi)
      riduci_installer(${riduci_older_version} ${riduci_older_installer})
      add_custom_target(riduci_older_installer ALL DEPENDS ${riduci_older_installer})
    endif()
  endif()
else()
  install(TARGETS riduci RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # A place in the desktop's menus: riduci opens in a terminal, with its icon, in every size the
  # menus look for and as a vector for the rest.
  # The descriptions as the menu entry and the manual pages put them: the English one as a
  # sentence, the Italian one as a phrase.
  function(riduci_initial text case out)
    string(SUBSTRING "${text}" 0 1 initial)
    string(SUBSTRING "${text}" 1 -1 rest)
    string(${case} "${initial}" initial)
    set(${out} "${initial}${rest}" PARENT_SCOPE)
  endfunction()
  riduci_initial("${riduci_summary}" TOUPPER riduci_summary_sentence)
  riduci_initial("${PROJECT_DESCRIPTION}" TOLOWER riduci_description_phrase)
  configure_file(${riduci_packaging}/linux/riduci.desktop.in ${riduci_generated}/riduci.desktop
                 @ONLY)
  install(FILES ${riduci_generated}/riduci.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  # What software centres list riduci by (AppStream), made from the menu entry, debian/control,
  # LICENSE and CHANGELOG.md by metainfo.py.
  set(riduci_metainfo ${riduci_generated}/example.c_seed_0557d2fc.riduci.metainfo.xml)
  add_custom_command(
    OUTPUT ${riduci_metainfo}
    COMMAND ${Python3_EXECUTABLE} ${riduci_packaging}/linux/metainfo.py
            ${riduci_packaging}/linux/riduci.metainfo.xml.in ${riduci_generated}/riduci.desktop
            ${PROJECT_SOURCE_DIR}/debian/control ${PROJECT_SOURCE_DIR}/LICENSE
            ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${riduci_metainfo}
    DEPENDS ${riduci_packaging}/linux/metainfo.py ${riduci_packaging}/linux/riduci.metainfo.xml.in
            ${riduci_packaging}/debian_control.py ${riduci_packaging}/debian_changelog.py
            ${riduci_generated}/riduci.desktop ${PROJECT_SOURCE_DIR}/debian/control
            ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md VERBATIM)
  add_custom_target(riduci_metainfo ALL DEPENDS ${riduci_metainfo})
  install(FILES ${riduci_metainfo} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
  install(FILES ${riduci_icon} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
  if(RSVG_CONVERT)
    set(riduci_menu_icons)
    foreach(size 16 22 24 32 48 64 128 256)
      riduci_icon_png(${size} ${riduci_generated}/hicolor/${size}x${size}/apps/riduci.png)
      list(APPEND riduci_menu_icons ${riduci_generated}/hicolor/${size}x${size}/apps/riduci.png)
    endforeach()
    add_custom_target(riduci_menu_icons ALL DEPENDS ${riduci_menu_icons})
    install(DIRECTORY ${riduci_generated}/hicolor DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons)
  endif()
  # Read by before_generator.cmake, which stops packaging rather than ship a menu entry without
  # its icons.
  set(CPACK_RIDUCI_MENU_ICONS ${RSVG_CONVERT})

  # Debian's policy: manual pages and documentation compressed, with no name or time inside.
  function(riduci_compressed source output)
    add_custom_command(OUTPUT ${output} COMMAND sh -c "gzip -9nc \"$1\" >\"$2\"" gzip ${source}
                                                ${output} DEPENDS ${source} VERBATIM)
  endfunction()
  # The manual pages are dated as the release is, by its heading in CHANGELOG.md.
  file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md riduci_release_heading
       REGEX "^## \\[${PROJECT_VERSION}\\] - ")
  string(REGEX MATCH "[0-9]+-[0-9]+-[0-9]+" RIDUCI_RELEASE_DATE "${riduci_release_heading}")
  if(NOT RIDUCI_RELEASE_DATE)
    message(FATAL_ERROR "CHANGELOG.md has no heading for ${PROJECT_VERSION} "
                        "(## [${PROJECT_VERSION}] - YYYY-MM-DD) to date the manual pages by")
  endif()
  foreach(page riduci riduci.it)
    configure_file(${PROJECT_SOURCE_DIR}/doc/${page}.1.in ${riduci_generated}/${page}.1 @ONLY)
    riduci_compressed(${riduci_generated}/${page}.1 ${riduci_generated}/${page}.1.gz)
  endforeach()
  riduci_compressed(${PROJECT_SOURCE_DIR}/README.md ${riduci_generated}/README.md.gz)
  add_custom_command(
    OUTPUT ${riduci_generated}/changelog.gz
    COMMAND ${Python3_EXECUTABLE} ${riduci_packaging}/debian_changelog.py
            ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CPACK_PACKAGE_CONTACT} ${riduci_generated}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${riduci_packaging}/debian_changelog.py VERBATIM)
  add_custom_target(
    riduci_documentation ALL
    DEPENDS ${riduci_generated}/riduci.1.gz ${riduci_generated}/riduci.it.1.gz
            ${riduci_generated}/README.md.gz ${riduci_generated}/changelog.gz)

  install(FILES ${riduci_generated}/riduci.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${riduci_generated}/riduci.it.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/it/man1
          RENAME riduci.1.gz)
  # The licence in Debian's machine-readable form, as the source package has it.
  install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${riduci_generated}/README.md.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Only Debian's packages read these, so a plain install leaves them out: CPack's .deb takes
  # the component debian too (before_generator.cmake), and the source package has its own.
  install(FILES ${riduci_generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/debian/riduci.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME riduci
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${riduci_summary}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_POST_BUILD_SCRIPTS ${riduci_packaging}/normalize.cmake ${riduci_packaging}/sha256sums.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${riduci_packaging}/before_generator.cmake)
set(CPACK_RIDUCI_PACKAGING ${riduci_packaging})
set(CPACK_RIDUCI_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_RIDUCI_PYTHON ${Python3_EXECUTABLE})
if(WIN32)
  # The linker has stripped the .exe already; stripping the packed copy again would ship other
  # bytes than the tests ran.
  set(CPACK_STRIP_FILES OFF)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${riduci_windows_package})
else()
  # The architecture as Debian names it: the target's when cross-compiling, this machine's
  # otherwise. It names the tarball too, so that the three Linux ones can sit side by side.
  if(RIDUCI_DEBIAN_ARCH)
    set(riduci_debian_arch ${RIDUCI_DEBIAN_ARCH})
  else()
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE riduci_debian_arch
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT riduci_debian_arch)
      set(riduci_debian_arch ${CMAKE_SYSTEM_PROCESSOR})
    endif()
  endif()
  set(CPACK_SYSTEM_NAME Linux-${riduci_debian_arch})
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${riduci_debian_arch})
  set(CPACK_STRIP_FILES ON)
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION ${riduci_section})
  set(CPACK_DEBIAN_PACKAGE_PRIORITY ${riduci_priority})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # CPack puts the summary above it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${riduci_description}")
endif()
include(CPack)

# The packages, checked as a user and a technician would meet them, once CPack has made them:
# the workflows that pack run these tests (label package) after the package step.
if(RIDUCI_PACKAGE_TESTS)
  if(riduci_windows_x86)
    add_test(NAME windows_zip
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/test/windows/windows_zip_test.py --program
                     $<TARGET_FILE:riduci> ${PROJECT_BINARY_DIR})
    set_tests_properties(windows_zip PROPERTIES LABELS package)
  elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # What file(1) says of a program for each processor.
    set(riduci_machine_amd64 "x86-64")
    set(riduci_machine_arm64 "ARM aarch64")
    set(riduci_machine_armhf "ARM, EABI5")
    add_test(NAME linux_packages
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/test/packages/linux_packages_test.py
                     --architecture ${riduci_debian_arch} --machine
                     ${riduci_machine_${riduci_debian_arch}} ${PROJECT_BINARY_DIR})
    set_tests_properties(linux_packages PROPERTIES LABELS package)
  endif()
endif()
