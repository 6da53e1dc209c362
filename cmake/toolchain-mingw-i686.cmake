# 32-bit Windows console program, cross-compiled with Debian's mingw-w64. This machine cannot
# run 32-bit code, so nothing built here is run: the tests inspect the executable instead.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(riduci_mingw_triple i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
