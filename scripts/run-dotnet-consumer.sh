#!/usr/bin/env bash
# Builds and runs tests/dotnet_consumer against the NuGet package of a
# release folder, as a user does: the folder is the only package source, the
# package cache is new (so no earlier Tovrak3Math 1.0.0 is taken), and the
# .NET host picks the native library from the package. Fails unless the
# program's checks pass and the library it loaded is the package's linux-x64
# file, byte for byte the release's linux-amd64/libtovrak3_math.so.1.0.
#   scripts/run-dotnet-consumer.sh RELEASEDIR WORKDIR
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: scripts/run-dotnet-consumer.sh RELEASEDIR WORKDIR" >&2
    exit 2
fi
cd "$(dirname "$0")/.."
release=$(cd "$1" && pwd)
rm -rf "$2"
source scripts/dotnet-env.sh "$2"
work=$(cd "$2" && pwd)
if [ ! -f "$release/Tovrak3Math.1.0.0.nupkg" ]; then
    echo "run-dotnet-consumer: $release holds no Tovrak3Math.1.0.0.nupkg" >&2
    exit 2
fi

cp -r tests/dotnet_consumer "$work/consumer"
dotnet restore "$work/consumer" --source "$release" --disable-build-servers -v quiet
dotnet build "$work/consumer" -c Release --no-restore --disable-build-servers -v quiet -o "$work/bin"
dotnet "$work/bin/Consumer.dll" | tee "$work/output.txt"
loaded=$(sed -n 's/^native library: //p' "$work/output.txt")
case "$loaded" in
    */runtimes/linux-x64/native/libtovrak3_math.so) ;;
    *) echo "run-dotnet-consumer: the program loaded $loaded, not the package's linux-x64 library" >&2; exit 1 ;;
esac
cmp "$loaded" "$release/linux-amd64/libtovrak3_math.so.1.0"
echo "the consumer ran with the package's own library file"
