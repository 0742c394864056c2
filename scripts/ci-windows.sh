#!/usr/bin/env bash
# CI for the Windows DLLs: both cross-built with mingw-w64 and their tests run
# under wine, in one wine prefix (build/wineprefix, made by
# `scripts/ci-prepare.sh wine-prefix` or by the first test run), 64-bit
# programs under wine64, 32-bit ones through wine's 32-bit loader (under
# qemu-i386 where the kernel runs no 32-bit programs).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh example windows
scripts/enable-i386-programs.sh
for preset in windows-x64-release windows-release; do
    echo "== $preset"
    cmake --preset "$preset" -DTOVRAK3_MATH_WINEPREFIX="$PWD/build/wineprefix" >/dev/null
    cmake --build --preset "$preset" -j2 >/dev/null
    ctest --preset "$preset" -j2
done
