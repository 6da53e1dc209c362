# Read by CPack before each generator runs. Without dpkg-shlibdeps (Debian's dpkg-dev) CPack
# would make a .deb with no dependencies at all and only warn, so that stops the packaging.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(riduci_shlibdeps dpkg-shlibdeps)
  if(NOT riduci_shlibdeps)
    message(FATAL_ERROR "dpkg-shlibdeps is missing: apt-get install dpkg-dev")
  endif()
endif()
