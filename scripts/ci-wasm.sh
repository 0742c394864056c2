#!/usr/bin/env bash
# WebAssembly in CI: tovrak3_math.wasm from the wasm32 preset, stamped, the
# command line's `verify` accepting it, the same bytes from a second build in
# another folder; the npm package; the package's
# tests and the shared case table under Node; the package installed from its
# .tgz into an empty project running the documentation's examples; the case
# table and the review page in headless Chromium (Debian's, driven by
# playwright-core from the npm registry, installed under build/js-tools).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh example wasm

work=build/ci-wasm
rm -rf "$work"
mkdir -p "$work"

# The module, and a second build of it in another folder: the same bytes.
cmake --preset wasm32 >/dev/null
cmake --build --preset wasm32 -j2 >/dev/null
wasm=build/wasm32/tovrak3_math.wasm
cmake -S . -B "$work/wasm32-again" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-wasm32-wasi.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DTOVRAK3_MATH_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$work/wasm32-again" -j2 >/dev/null
if ! cmp "$wasm" "$work/wasm32-again/tovrak3_math.wasm" || ! cmp build/wasm32/tovrak3_review.wasm "$work/wasm32-again/tovrak3_review.wasm"; then
    echo "ci-wasm: two builds of the WebAssembly modules differ" >&2
    exit 1
fi
python3 tools/crc_stamp.py verify "$wasm"

# The command line (without tests) for `verify`, the review page's reference
# output and the documentation's examples (with the example station).
cmake -S . -B "$work/native" -DCMAKE_BUILD_TYPE=Release -DTOVRAK3_MATH_BUILD_EXAMPLES=ON >/dev/null
cmake --build "$work/native" -j2 >/dev/null
program=$work/native/cli/tovrak3-math
"$program" verify "$wasm"

# The npm package.
tgz=$(scripts/build-npm-package.sh "$wasm" "$work/npm-out" "$work/npm")
TOVRAK3_MATH_PACKAGE=$work/npm/package TOVRAK3_MATH_PROGRAM=$program TOVRAK3_MATH_WASM_DIR=build/wasm32 \
    node --test javascript/test/*.test.js web/test/*.test.js

# playwright-core and TypeScript, from the npm registry into a cache folder;
# the browser is Debian's Chromium (no browser download).
tools=build/js-tools
mkdir -p "$tools"
[ -f "$tools/package.json" ] || echo '{"private": true}' >"$tools/package.json"
if [ ! -d "$tools/node_modules/playwright-core" ] || [ ! -d "$tools/node_modules/typescript" ]; then
    (cd "$tools" && npm install --no-save --no-audit --no-fund --ignore-scripts playwright-core@1.66.0 \
        typescript@5.9.3 >/dev/null)
fi
# The TypeScript declarations as a user's code meets them.
node "$tools/node_modules/typescript/bin/tsc" -p javascript/types-test
# The review page, one file; the same bytes from a second build.
page=$work/web/tovrak3-review.html
mkdir -p "$work/web"
python3 tools/build_review_page.py "$wasm" build/wasm32/tovrak3_review.wasm "$page"
python3 tools/build_review_page.py "$wasm" build/wasm32/tovrak3_review.wasm "$work/web/again.html"
cmp "$page" "$work/web/again.html"
TOVRAK3_MATH_PACKAGE=$work/npm/package TOVRAK3_MATH_PROGRAM=$program TOVRAK3_MATH_REVIEW_PAGE=$page \
    TOVRAK3_MATH_SCREENSHOT=$work/web/review-page.png node --test javascript/browser-test/*.test.js
# The documentation's JavaScript examples, in an empty project that installs
# the package from its .tgz; the README's other examples with them.
python3 tests/docs/run_examples.py --build-dir "$work/native" --node-package "$tgz" --only README.md \
    --only docs/javascript.md --only docs/review-page.md
python3 tests/docs/test_run_examples.py --build-dir "$work/native" --node-package "$tgz"
echo "ci-wasm: $tgz"
