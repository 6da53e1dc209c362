# Linux on another processor, cross-compiled with Debian's cross compilers and run here under
# QEMU's user-mode emulator. RIDUCI_DEBIAN_ARCH names the target as Debian does (arm64: 64-bit
# ARM, as on Raspberry Pi OS 64-bit; armhf: 32-bit ARM with hardware floating point, as on
# Raspberry Pi OS 32-bit); the compilers, the emulator and the package's architecture follow.

# try_compile reads this file again in projects of its own, which need the name too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RIDUCI_DEBIAN_ARCH)

if(RIDUCI_DEBIAN_ARCH STREQUAL "arm64")
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
  set(riduci_target_triple aarch64-linux-gnu)
  set(riduci_qemu qemu-aarch64)
elseif(RIDUCI_DEBIAN_ARCH STREQUAL "armhf")
  set(CMAKE_SYSTEM_PROCESSOR armv7l)
  set(riduci_target_triple arm-linux-gnueabihf)
  set(riduci_qemu qemu-arm)
else()
  message(FATAL_ERROR "RIDUCI_DEBIAN_ARCH is '${RIDUCI_DEBIAN_ARCH}'; it must be arm64 or armhf")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${riduci_target_triple}-gcc)
set(CMAKE_CXX_COMPILER ${riduci_target_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${riduci_target_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's programs find their loader and libraries in the cross compiler's tree.
find_program(riduci_qemu_path ${riduci_qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${riduci_qemu_path} -L /usr/${riduci_target_triple})
