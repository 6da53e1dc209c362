# RIDUCI_SANITIZE builds every target with AddressSanitizer and UndefinedBehaviorSanitizer, and
# makes any report fatal, so that a test that trips one fails instead of printing and going on.
# RIDUCI_FUZZ adds libFuzzer's coverage instrumentation to every target and builds the fuzzers.
option(RIDUCI_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(RIDUCI_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(RIDUCI_SANITIZE OR RIDUCI_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(RIDUCI_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
