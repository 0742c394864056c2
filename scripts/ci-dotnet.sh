#!/usr/bin/env bash
# CI for the hosts beyond C and Python, with the library built by the
# release preset: the .NET binding's xunit tests (its net8.0 and its
# netstandard2.0 build), the Pascal unit's test program compiled with
# Free Pascal, and the README's Pascal station example built and run from
# the unpacked .tar.gz. The NuGet package is made, compared and used in
# scripts/ci-release.sh, with the other release files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh example test hosts
if ! command -v dotnet >/dev/null; then
    echo "ci-dotnet: dotnet not found: the .NET SDK is needed" >&2
    exit 1
fi
# Configured again, so that the tests of fpc and dotnet are registered.
cmake --preset release >/dev/null
cmake --build --preset release -j2 >/dev/null
tests=$(ctest --preset release -N -R '^(dotnet_binding|pascal_unit|pascal_from_tar_gz)$' | grep -c 'Test *#' || true)
if [ "$tests" -ne 3 ]; then
    echo "ci-dotnet: the build registered $tests of the tests dotnet_binding, pascal_unit and pascal_from_tar_gz" >&2
    exit 1
fi
ctest --preset release -R '^(dotnet_binding|pascal_unit|pascal_from_tar_gz)$' --output-on-failure
# The documentation's examples again, now that fpc and dotnet are both here:
# no language may be skipped.
TOVRAK3_MATH_DOCS_REQUIRE_ALL=1 ctest --preset release -R '^documentation_examples$' --output-on-failure
