# 32-bit Windows console program, cross-compiled with Debian's mingw-w64: the program riduci
# ships as. It runs here under Debian's 32-bit Wine in QEMU's user-mode i386 emulator, which
# wine32/wine32.sh beside this file sets up in the build folder.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(riduci_mingw_triple i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR env ${riduci_wine_environment}
                                  ${CMAKE_BINARY_DIR}/wine32/lib/wine/wine)
set(riduci_wine_setup env ${riduci_wine_environment} sh
                      ${CMAKE_CURRENT_LIST_DIR}/wine32/wine32.sh ${CMAKE_BINARY_DIR}/wine32)
