#!/usr/bin/env bash
# Runs every test program of a build under valgrind's memcheck; any error
# (invalid read or write, use of uninitialised memory, a leak) fails the run.
#   scripts/valgrind-tests.sh [BUILD_DIR]     default: build/release
# The load test's threads run one at a time under valgrind, so it makes fewer
# calls here; the two checks' differential tests, a million drawn inputs each
# through code that the table-driven tests reach too, are left out (they run
# under AddressSanitizer); every other test runs complete.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh analysis
build="${1:-build/release}"
programs=(tests/library_tests tests/stage_tests tests/library_file_tests tests/robustness_tests)
for program in "${programs[@]}"; do
    [ -x "$build/$program" ] || { echo "valgrind-tests: $build/$program is missing: build first" >&2; exit 1; }
done
for program in "${programs[@]}"; do
    echo "memcheck: $program"
    TOVRAK3_MATH_LOAD_CALLS=10000 valgrind --quiet --tool=memcheck --error-exitcode=1 --leak-check=full \
        --errors-for-leak-kinds=definite,indirect,possible "$build/$program" --gtest_brief=1 \
        --gtest_filter='-Differential.*'
done
echo "memcheck: no errors in ${#programs[@]} test programs"
