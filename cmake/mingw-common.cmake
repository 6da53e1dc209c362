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

# One .exe that runs on a bare Windows: libgcc, libstdc++ and winpthread linked in, so that it
# needs only the DLLs every Windows has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Debug symbols are of no use to the people who run the shipped program.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
