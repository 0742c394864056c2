#!/usr/bin/env bash
# CI under the sanitizers: the whole suite under AddressSanitizer with
# UndefinedBehaviorSanitizer (asan) and under ThreadSanitizer (tsan); any
# finding fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh example test
for preset in asan tsan; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j2 >/dev/null
    ctest --preset "$preset" -j2
done
