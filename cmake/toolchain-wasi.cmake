# WebAssembly for the page: wasm32-wasi, built with Debian's clang 14 against Debian's wasi-libc
# and libc++ for wasm32 (wasi-libc, libc++-14-dev-wasm32, libc++abi-14-dev-wasm32,
# libclang-rt-14-dev-wasm32, lld-14). The module runs here under Node's WASI, and in the page
# under a WASI shim.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake has no platform file for WASI; ours is in cmake/platform.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/platform)

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# WebAssembly as every current browser runs it: no exceptions (their wasm form is not in
# Debian's libc++ for wasm32), no threads.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")

find_program(riduci_node node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${riduci_node} --no-warnings
                                  ${CMAKE_CURRENT_LIST_DIR}/run_wasi.mjs)
