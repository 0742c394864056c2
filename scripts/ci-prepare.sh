#!/usr/bin/env bash
# What CI makes early, in the background, while the first builds run:
#   scripts/ci-prepare.sh roots        the Debian roots of the release's checks:
#                                      the multiarch chroot, Debian 11 and 13 for
#                                      the wheel, the arm64 tree (downloads, mostly)
#   scripts/ci-prepare.sh wine-prefix  the Windows tests' wine prefix, shared by
#                                      both DLLs' trees (build/wineprefix); its
#                                      set-up starts wine's 32-bit half, which
#                                      runs under qemu-i386 where the kernel runs
#                                      no 32-bit programs
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
    roots)
        scripts/test-debian-multiarch.sh --prepare
        scripts/test-python-systems.sh --prepare bullseye trixie arm64
        ;;
    wine-prefix)
        scripts/ensure-packages.sh example windows
        cmake --preset windows-release -DTOVRAK3_MATH_WINEPREFIX="$PWD/build/wineprefix" >/dev/null
        ctest --preset windows-release -R '^wine_prefix$' --output-on-failure
        ;;
    *)
        echo "usage: scripts/ci-prepare.sh roots|wine-prefix" >&2
        exit 2
        ;;
esac
