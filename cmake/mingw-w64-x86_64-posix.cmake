# The MinGW-w64 toolchain of cmake/mingw-w64-x86_64.cmake with the compilers
# of the "posix" threading model, for the build that runs the unit tests:
# GoogleTest needs std::mutex, which the C++ library of the default "win32"
# model lacks (GCC 12). The program behaves the same; it starts no thread.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
