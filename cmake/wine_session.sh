#!/bin/sh
# Keeps wine's session of a prefix alive between programs:
#   wine_session.sh [--after-wineboot] PREFIX [WINESERVER]
# A program started where no wine server runs begins a new session: wineboot,
# the service host and the device services start first, each a program of
# its own. Where wine's 32-bit loader runs under qemu-i386 that is seconds
# of processor time before every test (minutes under Debian 12's QEMU 7.2). This starts the prefix's server now, kept
# for ten minutes after its last program ends, so that the programs run one
# after another share one session; the server then ends as it always does.
# Where a server runs already it is left as it is. --after-wineboot first
# waits (two minutes at most) for the server of the wineboot that made the
# prefix to end. The server's output goes nowhere, so that it holds no
# caller's pipe. It only saves time: its failure is reported, never fatal.
wait=false
if [ "$1" = --after-wineboot ]; then
    wait=true
    shift
fi
prefix=$1
wineserver=${2:-wineserver}
if $wait; then
    WINEPREFIX=$prefix timeout 120 "$wineserver" -w </dev/null >/dev/null 2>&1
fi
if ! WINEPREFIX=$prefix "$wineserver" -p600 </dev/null >/dev/null 2>&1; then
    echo "wine_session.sh: a wine server runs already for $prefix; it is left as it is" >&2
fi
exit 0
