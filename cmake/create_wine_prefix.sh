#!/bin/sh
# Creates the tests' wine prefix: `create_wine_prefix.sh PREFIX WINE-COMMAND...`
# runs `wineboot -i` through the command (which names PREFIX as WINEPREFIX)
# until it succeeds, and marks the prefix as made. A prefix marked so is
# left as it is: CI makes the prefix early, while other work runs, and the
# tests' set-up then finds it ready.
# A program that starts in a new prefix waits a few minutes for wine to set
# the prefix up, then fails while the set-up goes on in the background. Under
# emulation (wine's 32-bit loader under qemu-i386; under Debian 12's own
# QEMU 7.2, about a minute of processor time for every program wine starts)
# the set-up can take longer than that wait, so a later start, once the
# set-up is done, is what succeeds.
prefix=$1
shift
made="$prefix/.made-by-wineboot"
if [ -f "$made" ]; then
    echo "create_wine_prefix.sh: $prefix is made already"
    exit 0
fi
attempts=4
attempt=1
until "$@" wineboot -i; do
    if [ "$attempt" -ge "$attempts" ]; then
        echo "create_wine_prefix.sh: wineboot -i failed $attempts times" >&2
        exit 1
    fi
    echo "create_wine_prefix.sh: wineboot -i failed (attempt $attempt of $attempts), the set-up may still be running: again" >&2
    attempt=$((attempt + 1))
done
touch "$made"
