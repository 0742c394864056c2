#!/usr/bin/env bash
# The release files built a second time, independently of the first: from a
# fresh clone of the checked-out commit in another folder, by a clock a day
# and a half ahead, in fresh trees with nothing shared with this checkout's.
# scripts/ci-release.sh compares them with the first build's byte for byte.
# CI starts it early, beside the builds of the tests.
#   scripts/ci-release-rebuild.sh OUTDIR
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: scripts/ci-release-rebuild.sh OUTDIR" >&2
    exit 2
fi
out=$(realpath -m "$1")
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh example release windows release-checks
commit=$(git rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clone=$work/another/directory/tovrak3_math
git clone -q --no-local --no-checkout . "$clone"
git -C "$clone" checkout -q "$commit"
faketime -f '+36h' "$clone/scripts/release.sh" "$out" >/dev/null
echo "ci-release-rebuild: the release files of $commit built again in $out"
