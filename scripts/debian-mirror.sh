#!/usr/bin/env bash
# Prints the Debian mirror apt already uses, for debootstrap (DEBIAN_MIRROR
# overrides it); one line on stderr and exit 1 when apt's sources name none.
set -euo pipefail
if [ -n "${DEBIAN_MIRROR:-}" ]; then
    echo "$DEBIAN_MIRROR"
    exit 0
fi
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
    grep -oE '(https?|file)://[^ ]*/debian/?( |$)' | grep -v security | head -n 1 | tr -d ' ' || true)
if [ -z "$mirror" ]; then
    echo "$(basename "$0"): no Debian mirror in apt's sources; set DEBIAN_MIRROR" >&2
    exit 1
fi
echo "${mirror%/}"
