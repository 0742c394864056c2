# Stage timing for .ci/run, sourced: each stage's start and end, in seconds
# since the run began, go to build/ci-stages.tsv, and the table of them is
# printed at the end (docs/development.md shows the latest one).
#   stage NAME COMMAND...            runs a stage in the foreground
#   stage_background NAME COMMAND... starts one; its output goes to
#                                    build/ci-logs/NAME.log
#   stage_wait NAME                  waits for it, prints its log, fails as it did
#   stage_table                      the table, stages in the order they began
# A stage's command is a program or script (not a shell function): its own
# `set -e` then holds, which a function run under `if` would lose.
ci_stages_file=$PWD/build/ci-stages.tsv
ci_logs=$PWD/build/ci-logs
mkdir -p "$ci_logs"
: >"$ci_stages_file"
ci_started=$(date +%s)
declare -A ci_stage_pids=()

ci_now() { echo $(($(date +%s) - ci_started)); }

stage() {
    local name=$1 start status=0 cpu=""
    shift
    start=$(ci_now)
    echo "== stage $name (at ${start} s)"
    # The processor time of the stage's processes too (GNU time, once the
    # packages stage has installed it): what two cores have to share.
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f "%U %S" -o "$ci_logs/$name.cpu" "$@" || status=$?
        cpu=$(awk 'END { printf "%d", $1 + $2 }' "$ci_logs/$name.cpu" 2>/dev/null || true)
    else
        "$@" || status=$?
    fi
    printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$start" "$(ci_now)" "$status" "$cpu" >>"$ci_stages_file"
    if [ "$status" -ne 0 ]; then
        echo "stage $name failed (exit $status)" >&2
        return "$status"
    fi
}

stage_background() {
    local name=$1
    shift
    echo "== stage $name, in the background (at $(ci_now) s; log: build/ci-logs/$name.log)"
    stage "$name" "$@" >"$ci_logs/$name.log" 2>&1 &
    ci_stage_pids[$name]=$!
}

stage_wait() {
    local name=$1 status=0
    wait "${ci_stage_pids[$name]}" || status=$?
    echo "== the log of stage $name"
    cat "$ci_logs/$name.log"
    if [ "$status" -ne 0 ]; then
        echo "stage $name failed (exit $status; its log is above)" >&2
        return "$status"
    fi
}

stage_table() {
    echo
    echo "| stage | began at (s) | ended at (s) | seconds | processor seconds |"
    echo "|---|---:|---:|---:|---:|"
    sort -t $'\t' -k2,2n "$ci_stages_file" | while IFS=$'\t' read -r name start end status cpu; do
        local note=""
        [ "$status" = 0 ] || note=" (failed: exit $status)"
        echo "| $name$note | $start | $end | $((end - start)) | ${cpu:-} |"
    done
    echo "| **the whole run** | 0 | $(ci_now) | $(ci_now) | |"
}
