# 64-bit Windows console program, cross-compiled with Debian's mingw-w64 and run under Wine.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(riduci_mingw_triple x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# Tests run the .exe files through Wine, in a prefix of the build's own so that they neither
# depend on nor disturb the user's. mscoree and mshtml are switched off, or Wine would offer to
# download Mono and Gecko when it creates the prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    /usr/lib/wine/wine64)
