# Cross-build for 64-bit little-endian POWER Linux with Debian's g++-12-powerpc64le-linux-gnu;
# tests run under qemu-ppc64le.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(TOVRAK3_MATH_TRIPLE powerpc64le-linux-gnu)
set(TOVRAK3_MATH_QEMU qemu-ppc64le)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross-qemu.cmake")
