#!/usr/bin/env bash
# The benchmarks' callgrind program (check_profile, whose counts per call the
# bench workflow prints) builds and makes its calls for both checks on both
# corpora. Run after the benchmarks' smoke run, in the same build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh example speed
cmake --preset bench >/dev/null
cmake --build build/bench --target check_profile -j2 >/dev/null
for check in abs proc; do
    for corpus in cached unseen; do
        echo "check_profile $check $corpus: $(build/bench/bench/check_profile "$check" "$corpus")"
    done
done
