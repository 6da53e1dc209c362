# 64-bit Windows console program, cross-compiled with Debian's mingw-w64 and run under Wine.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(riduci_mingw_triple x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR env ${riduci_wine_environment} /usr/lib/wine/wine64)
set(riduci_wine_setup ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
