#!/usr/bin/env bash
# CI under the sanitizers; any finding fails:
#  - the whole suite under AddressSanitizer with UndefinedBehaviorSanitizer
#    (asan);
#  - under ThreadSanitizer (tsan), the tests whose programs run threads: the
#    exports called from many threads at once (robustness_tests). Every other
#    test program is single-threaded, where ThreadSanitizer has nothing to
#    find; `ctest --preset tsan` runs them all too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh example test
echo "== asan"
cmake --preset asan >/dev/null
cmake --build --preset asan -j2 >/dev/null
ctest --preset asan -j2
echo "== tsan"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j2 --target robustness_tests >/dev/null
ctest --preset tsan -R '^robustness_tests$'
