#!/usr/bin/env bash
# CI for the other Linux processors: 64-bit ARM, 32-bit ARM (hard-float),
# little-endian POWER, big-endian IBM Z and 64-bit RISC-V cross-built and
# tested under qemu-user, 32-bit x86 built with -m32 and tested natively.
# Each preset builds the library, its tests and the example host, and runs
# every test of the target's programs, the shared table of cases among them.
#   scripts/ci-cross.sh [PRESET...]   (default: all six)
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(aarch64-linux armhf-linux ppc64le-linux s390x-linux riscv64-linux i686-linux)

# Cross compilers, qemu-user, GoogleTest's sources (built for each target),
# multilib for -m32 (scripts/packages.list says which and why).
scripts/ensure-packages.sh example cross

# 32-bit x86 programs run natively, or under qemu-i386 where the kernel runs none.
scripts/enable-i386-programs.sh
for preset in "${presets[@]}"; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j2 >/dev/null
    ctest --preset "$preset" -j2
done
