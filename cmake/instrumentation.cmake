# What the build adds to every target for the switches that instrument it:
# - RIDUCI_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer, any report fatal, so that a
#   test that trips one fails instead of printing and going on;
# - RIDUCI_FUZZ: the sanitizers and libFuzzer's coverage instrumentation;
# - RIDUCI_COVERAGE: gcov's line and branch counters, without optimisation so that lines map.
# A Release build off Windows gets the hardening Debian builds its packages with.

if(RIDUCI_SANITIZE OR RIDUCI_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(RIDUCI_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(RIDUCI_COVERAGE)
  add_compile_options(--coverage -O0)
  add_link_options(--coverage)
endif()

if(NOT WIN32)
  # _FORTIFY_SOURCE needs optimisation, so Release builds only.
  add_compile_options($<$<CONFIG:Release>:-D_FORTIFY_SOURCE=2>
                      $<$<CONFIG:Release>:-fstack-protector-strong>)
  add_link_options($<$<CONFIG:Release>:LINKER:-z,relro,-z,now>)
endif()
