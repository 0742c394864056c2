#!/usr/bin/env bash
# Makes the npm package tovrak3-math-1.0.0.tgz from javascript/ and a built
# tovrak3_math.wasm:
#   scripts/build-npm-package.sh WASM OUTDIR [WORKDIR]
# The package folder is assembled in WORKDIR/package (default
# build/npm/package), which the JavaScript tests also load. npm pack writes
# every entry with one fixed time and mode, in sorted order, so the bytes
# depend on the files only; this script checks that a second pack gives the
# same bytes.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: scripts/build-npm-package.sh WASM OUTDIR [WORKDIR]" >&2
    exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
wasm=$(realpath "$1")
out=$(mkdir -p "$2" && cd "$2" && pwd)
work=$(realpath -m "${3:-$source_dir/build/npm}")
python3 "$source_dir/tools/crc_stamp.py" verify "$wasm" >/dev/null
package=$work/package
rm -rf "$package"
mkdir -p "$package"
for file in index.js index.d.ts library.js library.d.ts package.json README.md; do
    cp "$source_dir/javascript/$file" "$package/"
done
cp "$source_dir/LICENSE" "$package/"
cp "$wasm" "$package/tovrak3_math.wasm"
chmod 644 "$package"/*
name=$(cd "$package" && node -p 'const p = require("./package.json"); `${p.name}-${p.version}.tgz`')
pack() {  # DESTINATION
    mkdir -p "$1"
    (cd "$package" && npm pack --silent --ignore-scripts --pack-destination "$1" >/dev/null)
}
rm -rf "$work/first" "$work/second"
pack "$work/first"
pack "$work/second"
if ! cmp -s "$work/first/$name" "$work/second/$name"; then
    echo "build-npm-package: two packs of $package differ" >&2
    exit 1
fi
tmp=$(mktemp "$out/.$name.XXXXXX")
cp "$work/first/$name" "$tmp"
mv "$tmp" "$out/$name"
echo "$out/$name"
