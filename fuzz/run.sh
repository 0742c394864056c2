#!/usr/bin/env bash
# Runs every fuzz target of a build directory (each fuzz_* program in it) for
# the given number of seconds. The command line's targets start from seeds
# made of the command line tests' cases (fuzz/seed_corpus.py).
#   fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
build="$1"
seconds="$2"
seeds="$build/seeds"
rm -rf "$seeds"
/usr/bin/python3 "$(dirname "$0")/seed_corpus.py" "$seeds"
mapfile -t targets < <(find "$build" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x -printf '%f\n' | sort)
if [ "${#targets[@]}" -eq 0 ]; then
    echo "no fuzz targets in $build" >&2
    exit 2
fi
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    log="$build/$target.log"
    mkdir -p "$corpus"
    seed_dirs=()
    if [ -d "$seeds/$target" ]; then
        seed_dirs=("$seeds/$target")
    fi
    status=0
    "$build/$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/" \
        "$corpus" "${seed_dirs[@]}" \
        >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: ${runs:-?} inputs in ${seconds}s, exit status $status"
    if [ "$status" -ne 0 ]; then
        tail -40 "$log"
        exit "$status"
    fi
done
