#!/usr/bin/env bash
# Makes the NuGet package Tovrak3Math.1.0.0.nupkg into a release folder that
# already holds the library files (win32/, win64/, linux-amd64/ and any other
# linux-<arch>/): they go into the package byte for byte.
#   scripts/build-nuget-package.sh RELEASEDIR WORKDIR
# dotnet's home, caches and build output stay in WORKDIR. The package's
# entries get the time SOURCE_DATE_EPOCH (else the last commit's) and a fixed
# order, as the other archives do, since dotnet pack stamps them with the
# time of packing.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: scripts/build-nuget-package.sh RELEASEDIR WORKDIR" >&2
    exit 2
fi
cd "$(dirname "$0")/.."
release=$(cd "$1" && pwd)
source scripts/dotnet-env.sh "$2"
work=$(cd "$2" && pwd)
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}

rm -rf "$work/artifacts" "$work/package"
dotnet pack dotnet/Tovrak3Math/Tovrak3Math.csproj -c Release --disable-build-servers --nologo -v quiet \
    -p:ArtifactsPath="$work/artifacts" -p:Tovrak3MathReleaseDir="$release" -o "$work/package"
package=$work/package/Tovrak3Math.1.0.0.nupkg
python3 tools/normalize_archive.py "$epoch" "$package"
cp "$package" "$release/"
