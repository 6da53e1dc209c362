# The time that every file of a release is dated with, in seconds since 1970: SOURCE_DATE_EPOCH
# when the builder sets it, as reproducible builds agree; otherwise the time of the last commit,
# so that two builds of one commit date their files alike wherever and whenever they run; and
# outside a git checkout (a source archive), the time of CMakeLists.txt as the archive dated it.
# Included by the build's scripts at the moment they pack, so that a commit made after configuring
# still counts; run as a script (cmake -D SOURCE_DIR=DIR -P source_date_epoch.cmake), it prints
# the time, for the release.
function(riduci_source_date_epoch source_dir out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(epoch $ENV{SOURCE_DATE_EPOCH})
  else()
    find_program(riduci_git git)
    if(riduci_git)
      execute_process(
        COMMAND ${riduci_git} -C ${source_dir} log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(NOT epoch)
      file(TIMESTAMP ${source_dir}/CMakeLists.txt epoch "%s" UTC)
    endif()
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a whole number of seconds, not '${epoch}'")
  endif()
  set(${out} ${epoch} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  riduci_source_date_epoch(${SOURCE_DIR} epoch)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${epoch})
endif()
