# Cross-build for 32-bit ARM Linux, hard-float (Debian's armhf: ARMv7-A with
# VFPv3-D16, Thumb-2) with Debian's g++-12-arm-linux-gnueabihf; tests run
# under qemu-arm. The compiler's defaults are Debian's and stay so: no NEON,
# whose arithmetic flushes subnormals to zero, so nothing vectorises floats.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(TOVRAK3_MATH_TRIPLE arm-linux-gnueabihf)
set(TOVRAK3_MATH_QEMU qemu-arm)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross-qemu.cmake")
