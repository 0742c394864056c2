#!/usr/bin/env bash
# CI for the .NET binding, with the library built by the release preset (in
# CI, by the README's `./dev test` in a fresh Debian root, where no .NET SDK
# is: the .NET SDK is no Debian package). The tree is configured again here,
# where dotnet is, so that the binding's xunit tests (its net8.0 and its
# netstandard2.0 build) are registered and run, and the documentation's
# examples run again with every language present: none may be skipped. The
# Pascal unit's tests ran in `./dev test` (Free Pascal is a Debian package).
# The NuGet package is made, compared and used in scripts/ci-release.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh example test hosts
if ! command -v dotnet >/dev/null; then
    echo "ci-dotnet: dotnet not found: the .NET SDK is needed" >&2
    exit 1
fi
cmake --preset release >/dev/null
cmake --build --preset release -j2 >/dev/null
tests=$(ctest --preset release -N -R '^dotnet_binding$' | grep -c 'Test *#' || true)
if [ "$tests" -ne 1 ]; then
    echo "ci-dotnet: the build did not register the test dotnet_binding" >&2
    exit 1
fi
ctest --preset release -R '^dotnet_binding$' --output-on-failure
TOVRAK3_MATH_DOCS_REQUIRE_ALL=1 ctest --preset release -R '^documentation_examples$' --output-on-failure
