#!/usr/bin/env bash
# The Pascal unit as a user meets it in the Linux .tar.gz: the archive made
# by CPack and unpacked, the README's station example compiled by Free Pascal
# against the unit in share/tovrak3-math/pascal/ with the documented command,
# then run
#  - with the library nowhere: one line on standard error naming where it
#    looked, status 127, nothing on standard output;
#  - with the archive's libtovrak3_math.so.1 beside the program, from the
#    program's folder and from other working directories;
#  - with a broken file beside the program and the good one on
#    LD_LIBRARY_PATH: the file beside the program is the one tried, and its
#    failure is named;
#  - with another library (zlib's) under the name beside the program: the
#    missing function is named;
#  - with the library on LD_LIBRARY_PATH only.
# The unpacked unit folder stays as it was (the compiler's output goes to
# the program's folder).
#   tests/pascal/test_from_tar_gz.sh CPACK CPACK_CONFIG WORKDIR FPC
set -euo pipefail
if [ $# -ne 4 ]; then
    echo "usage: tests/pascal/test_from_tar_gz.sh CPACK CPACK_CONFIG WORKDIR FPC" >&2
    exit 2
fi
cpack=$1 config=$2 fpc=$4
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$3"
mkdir -p "$3"
work=$(cd "$3" && pwd)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cpack" --config "$config" -G TGZ -B "$work/archives" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack could not make the .tar.gz"; }
archives=("$work"/archives/*.tar.gz)
[ ${#archives[@]} -eq 1 ] || fail "expected one .tar.gz in $work/archives, found ${archives[*]}"
mkdir "$work/unpacked"
tar -xzf "${archives[0]}" -C "$work/unpacked"
prefix=$(echo "$work"/unpacked/*)
unit_dir=$prefix/share/tovrak3-math/pascal
[ -f "$unit_dir/tovrak3_math.pas" ] ||
    fail "$(basename "${archives[0]}") holds no share/tovrak3-math/pascal/tovrak3_math.pas"
[ -f "$prefix/lib/libtovrak3_math.so.1" ] || fail "$(basename "${archives[0]}") holds no lib/libtovrak3_math.so.1"
unit_files_before=$(ls -A "$unit_dir")

station_dir=$work/station
mkdir "$station_dir" "$work/elsewhere"
cp "$source_dir/examples/pascal/station.pas" "$station_dir/"
(cd "$station_dir" && "$fpc" "-Fu$unit_dir" -FU. station.pas) >"$work/fpc.log" 2>&1 ||
    { cat "$work/fpc.log" >&2; fail "fpc could not compile the station example against the unpacked unit"; }
[ "$(ls -A "$unit_dir")" = "$unit_files_before" ] || fail "compiling wrote into the unpacked $unit_dir"
station=$station_dir/station
expected='pass  1.0000000000000009E-001
"   1.5" "  -2.0"'

# Runs the station in directory $1 as $2 with the environment's library path
# $3 (empty: none); sets status, out and err.
run() {
    local directory=$1 program=$2 library_path=$3
    status=0
    if [ -n "$library_path" ]; then
        (cd "$directory" && LD_LIBRARY_PATH=$library_path "$program") >"$work/out" 2>"$work/err" || status=$?
    else
        (cd "$directory" && env -u LD_LIBRARY_PATH "$program") >"$work/out" 2>"$work/err" || status=$?
    fi
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

expect_results() {
    [ "$status" -eq 0 ] && [ -z "$err" ] && [ "$out" = "$expected" ] ||
        fail "$1: status $status, output:
$out
error output:
$err"
    echo "ok: $1"
}

# One line on standard error that holds $2, status 127, no output.
expect_stop() {
    [ "$status" -eq 127 ] && [ -z "$out" ] && [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] &&
        [[ "$err" == *"$2"* ]] ||
        fail "$1: status $status, output:
$out
error output (expected one line with \"$2\"):
$err"
    echo "ok: $1: $err"
}

run / "$station" ""
expect_stop "the library nowhere" \
    "libtovrak3_math.so.1 is neither beside the program ($station_dir/libtovrak3_math.so.1) nor on the system's library paths"

cp "$prefix/lib/libtovrak3_math.so.1" "$station_dir/"
run "$station_dir" ./station ""
expect_results "the library beside the program, run from its folder"
run "$work/elsewhere" ../station/station ""
expect_results "the library beside the program, run from another folder"
run / "$station" ""
expect_results "the library beside the program, run from /"

: >"$station_dir/libtovrak3_math.so.1"
run "$work/elsewhere" "$station" "$prefix/lib"
expect_stop "a broken file beside the program, the library on LD_LIBRARY_PATH" \
    "cannot load $station_dir/libtovrak3_math.so.1: "

zlib=$(PATH=$PATH:/usr/sbin:/sbin ldconfig -p | sed -n 's/^[[:space:]]*libz\.so\.1 (libc6,x86-64) => //p' | head -1)
[ -f "$zlib" ] || fail "no x86-64 libz.so.1 in ldconfig's cache"
cp "$zlib" "$station_dir/libtovrak3_math.so.1"
run "$work/elsewhere" "$station" "$prefix/lib"
expect_stop "another library beside the program" \
    "$station_dir/libtovrak3_math.so.1 has no function tovrak3Math_translateResults"

rm "$station_dir/libtovrak3_math.so.1"
run "$work/elsewhere" "$station" "$prefix/lib"
expect_results "the library on LD_LIBRARY_PATH only"
