#!/usr/bin/env bash
# Runs the xunit tests of the .NET binding (dotnet/Tovrak3Math.Tests) against
# one native library file, twice: with the binding's net8.0 build
# (LibraryImport) and with its netstandard2.0 build (DllImport).
#   scripts/test-dotnet-binding.sh WORKDIR LIBRARY
# dotnet's home, caches and build output stay in WORKDIR.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: scripts/test-dotnet-binding.sh WORKDIR LIBRARY" >&2
    exit 2
fi
if [ ! -f "$2" ]; then
    echo "test-dotnet-binding: $2: no such library file" >&2
    exit 2
fi
TOVRAK3_MATH_LIBRARY=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
export TOVRAK3_MATH_LIBRARY
cd "$(dirname "$0")/.."
source scripts/dotnet-env.sh "$1"
work=$(cd "$1" && pwd)
for framework in net8.0 netstandard2.0; do
    echo "== the binding's $framework build against $TOVRAK3_MATH_LIBRARY"
    dotnet test dotnet/Tovrak3Math.Tests/Tovrak3Math.Tests.csproj -c Release --disable-build-servers --nologo \
        -v quiet -p:ArtifactsPath="$work/artifacts" -p:BindingFramework="$framework"
done
