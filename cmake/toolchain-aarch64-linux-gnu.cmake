# Cross-build for 64-bit ARM Linux with Debian's g++-12-aarch64-linux-gnu;
# tests run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TOVRAK3_MATH_TRIPLE aarch64-linux-gnu)
set(TOVRAK3_MATH_QEMU qemu-aarch64)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross-qemu.cmake")
