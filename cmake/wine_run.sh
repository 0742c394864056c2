#!/bin/sh
# Runs a Windows program under wine and passes its output on when it ends:
#   wine_run.sh WINE-COMMAND... PROGRAM [ARGUMENTS...]
# The wine processes that a program's start brings up (wineserver, explorer,
# the service hosts) inherit its standard output and error and may outlive it
# by many minutes (under emulation they have been seen to stay for good).
# Whoever reads that output through a pipe, ctest or a command substitution,
# would wait for them; so the program writes to files, which they may keep.
dir=$(mktemp -d) || exit 125
"$@" >"$dir/out" 2>"$dir/err"
status=$?
cat "$dir/out"
cat "$dir/err" >&2
rm -rf "$dir"
exit "$status"
