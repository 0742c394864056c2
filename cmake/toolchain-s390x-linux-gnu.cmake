# Cross-build for big-endian IBM Z Linux with Debian's g++-12-s390x-linux-gnu;
# tests run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TOVRAK3_MATH_TRIPLE s390x-linux-gnu)
set(TOVRAK3_MATH_QEMU qemu-s390x)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross-qemu.cmake")
