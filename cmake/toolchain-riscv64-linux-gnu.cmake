# Cross-build for 64-bit RISC-V Linux with Debian's g++-12-riscv64-linux-gnu;
# tests run under qemu-riscv64.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(TOVRAK3_MATH_TRIPLE riscv64-linux-gnu)
set(TOVRAK3_MATH_QEMU qemu-riscv64)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross-qemu.cmake")
