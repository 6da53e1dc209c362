# Run by CPack after each generator: records the packages it made in SHA256SUMS beside them, in
# the format sha256sum -c reads. Each generator adds its own lines to what the others wrote.
set(sums_file ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS)
set(lines)
if(EXISTS ${sums_file})
  file(STRINGS ${sums_file} lines)
endif()
# The build's own packages beside CPack's (the Windows installer) are summed with them.
foreach(package IN LISTS CPACK_PACKAGE_FILES CPACK_RIDUCI_ALSO_SUMMED)
  get_filename_component(name ${package} NAME)
  file(SHA256 ${package} sum)
  list(FILTER lines EXCLUDE REGEX "  ${name}$")
  list(APPEND lines "${sum}  ${name}")
endforeach()
list(SORT lines COMPARE STRING)
list(JOIN lines "\n" text)
file(WRITE ${sums_file} "${text}\n")
