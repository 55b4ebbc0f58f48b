# Cross-compiles for 64-bit ARM Linux (arm64) with Debian's toolchain.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
