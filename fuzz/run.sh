#!/usr/bin/env bash
# Runs every fuzz target of a build directory for the given number of seconds.
#   fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
build="$1"
seconds="$2"
for target in fuzz_translate fuzz_translate_float fuzz_check_abs fuzz_check_proc; do
    corpus="$build/corpus/$target"
    log="$build/$target.log"
    mkdir -p "$corpus"
    status=0
    "$build/$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$corpus" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: ${runs:-?} inputs in ${seconds}s, exit status $status"
    if [ "$status" -ne 0 ]; then
        tail -40 "$log"
        exit "$status"
    fi
done
