# What both Windows toolchains share; riduci_mingw_triple names the target.
set(CMAKE_SYSTEM_NAME Windows)
# The posix flavour of the compilers has the complete C++ thread library.
set(CMAKE_C_COMPILER ${riduci_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${riduci_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${riduci_mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${riduci_mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The oldest Windows riduci runs on is 7: the headers declare nothing newer, and the header of the
# .exe asks for no newer Windows than 7 (6.1) to load it. exe_format.py checks both: the versions,
# and that every function the program imports is one Windows 7's DLLs export.
set(CMAKE_C_FLAGS_INIT "-D_WIN32_WINNT=0x0601 -DWINVER=0x0601")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
set(riduci_windows_7 "-Wl,--major-os-version,6,--minor-os-version,1")
string(APPEND riduci_windows_7 " -Wl,--major-subsystem-version,6,--minor-subsystem-version,1")

# One .exe that runs on a bare Windows: libgcc, libstdc++ and winpthread linked in, so that it
# needs only the DLLs every Windows has. No time stamp goes into its header, so that two builds
# of the same sources give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp ${riduci_windows_7}")
# Debug symbols are of no use to the people who run the shipped program.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Tests run the .exe files through Wine, in a prefix of the build's own so that they neither
# depend on nor disturb the user's, and in Italian, as the users' consoles are (the locale must
# exist: .ci/run generates it). mscoree and mshtml are switched off, or Wine would offer to
# download Mono and Gecko when it creates the prefix.
set(riduci_wine_environment
    WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    LANG=it_IT.UTF-8 LC_ALL=it_IT.UTF-8)
