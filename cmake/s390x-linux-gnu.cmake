# Cross-compiles for IBM Z Linux (s390x), a big-endian target, with Debian's
# toolchain. Debian's s390x glibc ships no start file for a static PIE, so
# the s390x preset links a plain static executable.
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
