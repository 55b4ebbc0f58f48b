# What every cross build with one of Debian's cross toolchains shares; the
# toolchain file for a processor sets CMAKE_SYSTEM_PROCESSOR, Debian's name
# for it in the triplet, then includes this. The compilers are
# PROCESSOR-linux-gnu-gcc and -g++ (package g++-PROCESSOR-linux-gnu), and
# qemu-user's qemu-PROCESSOR runs what they build, for CTest too.
set(CMAKE_SYSTEM_NAME Linux)
set(triplet ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${CMAKE_SYSTEM_PROCESSOR} -L /usr/${triplet})
