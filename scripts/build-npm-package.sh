#!/usr/bin/env bash
# Makes the npm package tovrak3-math-1.0.0.tgz from javascript/ and a built
# tovrak3_math.wasm:
#   scripts/build-npm-package.sh WASM OUTDIR [WORKDIR]
# The package folder is assembled in WORKDIR/package (default
# build/npm/package), which the JavaScript tests also load, and packed by
# tools/pack_npm_package.py as npm pack lays a package out, with bytes that
# depend on the files only. Prints the .tgz's path.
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
python3 "$source_dir/tools/pack_npm_package.py" "$package" "$out"
