# RIDUCI_LINT turns the analysers into tests: clang-format over every C++ file, clang-tidy and
# cppcheck over the program's sources, groff and man over the manual pages, pyflakes over every
# Python file and shellcheck over every shell script (the job-control shell of the terminal
# tests, the release's tests and CI's own among them). Each fails on any finding.

if(RIDUCI_LINT)
  find_program(CLANG_FORMAT clang-format REQUIRED)
  find_program(CLANG_TIDY clang-tidy REQUIRED)
  find_program(CPPCHECK cppcheck REQUIRED)
  find_program(GROFF groff REQUIRED)
  find_program(MAN man REQUIRED)
  find_program(PYFLAKES pyflakes3 REQUIRED)  # python3-pyflakes
  find_program(SHELLCHECK shellcheck REQUIRED)

  file(GLOB_RECURSE riduci_all_sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/*.[ch]pp ${PROJECT_SOURCE_DIR}/test/*.[ch]pp
       ${PROJECT_SOURCE_DIR}/fuzz/*.[ch]pp ${PROJECT_SOURCE_DIR}/bench/*.[ch]pp)
  # clang-tidy needs each file's compile command, and this build has none for the pauses of
  # Windows and of the page.
  file(GLOB riduci_native_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp)
  list(FILTER riduci_native_sources EXCLUDE REGEX "_(windows|web)\\.cpp$")

  add_test(NAME clang_format COMMAND ${CLANG_FORMAT} --dry-run -Werror ${riduci_all_sources})
  add_test(NAME clang_tidy COMMAND ${CLANG_TIDY} -p ${PROJECT_BINARY_DIR} --quiet
                                   ${riduci_native_sources})
  add_test(NAME cppcheck
           COMMAND ${CPPCHECK} --std=c++20 --language=c++ --enable=warning,style,performance,portability
                   --error-exitcode=1 --inline-suppr --quiet --suppress=missingIncludeSystem
                   -I ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/src)
  # The pages as the packages install them, version filled in.
  add_test(NAME man_pages COMMAND ${PROJECT_SOURCE_DIR}/doc/check_man_pages.sh
                                  ${PROJECT_BINARY_DIR}/packaging/riduci.1
                                  ${PROJECT_BINARY_DIR}/packaging/riduci.it.1)
  # Every script of the project's own, wherever it is, but none of what the builds and npm put
  # in the tree.
  foreach(kind python shell)
    set(pattern py)
    if(kind STREQUAL "shell")
      set(pattern sh)
    endif()
    file(GLOB_RECURSE riduci_${kind} CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
         ${PROJECT_SOURCE_DIR}/*.${pattern})
    list(FILTER riduci_${kind} EXCLUDE REGEX "^build/|node_modules/")
    list(TRANSFORM riduci_${kind} PREPEND ${PROJECT_SOURCE_DIR}/)
  endforeach()
  add_test(NAME python_lint COMMAND ${PYFLAKES} ${riduci_python})
  add_test(NAME shell_lint COMMAND ${SHELLCHECK} ${riduci_shell} ${PROJECT_SOURCE_DIR}/.ci/run
                                   ${PROJECT_SOURCE_DIR}/.ci/install)
  set_tests_properties(clang_format clang_tidy cppcheck man_pages python_lint shell_lint
                       PROPERTIES LABELS lint)
endif()
