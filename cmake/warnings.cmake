# The warning set every target of the project is built with. RIDUCI_WARNINGS_AS_ERRORS turns
# them into errors; the checked presets set it so that a warning fails CI.

function(riduci_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion
                                           -Wshadow)
  if(RIDUCI_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
