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
# multilib for -m32 with the 32-bit kernel headers and zlib (the CRC-32
# test). Not g++-multilib: it conflicts with the cross compilers. pytest runs
# the example station under the emulator; pkg-config serves a consumer project.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    apt-get update -qq
fi
scripts/ensure-packages.sh cmake make python3 python3-pytest pkg-config googletest qemu-user \
    g++-12-aarch64-linux-gnu g++-12-arm-linux-gnueabihf g++-12-powerpc64le-linux-gnu g++-12-s390x-linux-gnu g++-12-riscv64-linux-gnu \
    g++-12-multilib linux-libc-dev:i386 zlib1g-dev:i386

# 32-bit x86 programs run natively, or under qemu-i386 where the kernel runs none.
scripts/enable-i386-programs.sh
for preset in "${presets[@]}"; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j2 >/dev/null
    ctest --preset "$preset" -j2
done
