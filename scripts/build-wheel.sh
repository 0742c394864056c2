#!/usr/bin/env bash
# Builds the Python package's wheel (or with --sdist its source
# distribution), reproducibly, into OUTDIR.
#   scripts/build-wheel.sh [--sdist] OUTDIR
# The wheel is built from a clean copy of the source tree (the files git
# tracks or would track: no build outputs), with the system's setuptools and
# wheel and no package index. Its file times come from SOURCE_DATE_EPOCH,
# the time of the last commit unless set, so two builds of one commit give
# the same bytes. The library inside is the CRC-stamped file as built, the
# array loops beside it: CMake builds both for this machine, or
# TOVRAK3_MATH_WHEEL_LIBRARY and TOVRAK3_MATH_WHEEL_LOOPS name built files to
# take, and TOVRAK3_MATH_WHEEL_PLATFORM the wheel's platform tag (see
# setup.py). Prints the wheel's path. The sdist (tovrak3_math-1.0.tar.gz)
# holds the sources of the library, the loops and the package (MANIFEST.in),
# normalized like the release's other archives.
set -euo pipefail
kind=wheel
if [ "${1:-}" = "--sdist" ]; then
    kind=sdist
    shift
fi
if [ $# -ne 1 ]; then
    echo "usage: scripts/build-wheel.sh [--sdist] OUTDIR" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
outdir=$(cd "$1" && pwd)

if ! git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    echo "build-wheel: $source_dir is not a git checkout: its files and commit time come from git" >&2
    exit 1
fi
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct)}
for variable in TOVRAK3_MATH_WHEEL_LIBRARY TOVRAK3_MATH_WHEEL_LOOPS TOVRAK3_MATH_WHEEL_PROGRAM; do
    if [ -n "${!variable:-}" ]; then
        export "$variable=$(realpath "${!variable}")"
    fi
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard --deduplicate) |
    (cd "$source_dir" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
    tar -C "$source_dir" --null -T - -cf - | tar -C "$stage" -xf -

# The same file modes whatever the umask of the checkout.
umask 022
chmod -R u+rwX,go+rX,go-w "$stage"
cd "$stage"
if [ $kind = sdist ]; then
    /usr/bin/python3 setup.py -q sdist -d "$stage/dist" >&2
    built=$(ls "$stage"/dist/*.tar.gz)
    /usr/bin/python3 "$source_dir/tools/normalize_archive.py" "$SOURCE_DATE_EPOCH" "$built"
else
    /usr/bin/python3 -m pip wheel --no-build-isolation --no-deps --no-index --quiet -w "$stage/dist" . >&2
    built=$(ls "$stage"/dist/*.whl)
fi
mv "$built" "$outdir/"
echo "$outdir/$(basename "$built")"
