#!/usr/bin/env bash
# Builds and runs tests/dotnet_consumer against the NuGet package of a
# release folder, as a user does: the folder is the only package source, the
# package cache is new (so no earlier Tovrak3Math 1.0.0 is taken), and the
# .NET host picks the native library from the package. Fails unless the
# program's checks pass and the library it loaded is the package's linux-x64
# file, byte for byte the release's linux-amd64/libtovrak3_math.so.1.0.
# Then the package's build-time warning TOVRAK3MATH001: a build for osx-arm64
# (and the warning's own target for linux-musl-x64) names that runtime
# identifier and lists exactly the package's runtimes/<rid>/native/ folders;
# a build for linux-x64, and the target for win7-x64 (served by win-x64),
# warn of nothing.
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

# The runtime identifiers the package serves, as the warning lists them.
served=$(unzip -Z1 "$release/Tovrak3Math.1.0.0.nupkg" | sed -n 's|^runtimes/\([^/]*\)/native/.*|\1|p' | sort -u |
         paste -sd, | sed 's/,/, /g')
# $1: build log; $2: the runtime identifier it must name, or empty for none.
check_rid_warning() {
    local log=$1 rid=$2 listed
    if [ -z "$rid" ]; then
        if grep -q TOVRAK3MATH001 "$log"; then
            grep TOVRAK3MATH001 "$log" >&2
            echo "run-dotnet-consumer: a runtime identifier the package serves was warned of" >&2
            exit 1
        fi
        return
    fi
    if ! grep -q "warning TOVRAK3MATH001: Tovrak3Math holds no native library for the runtime identifier '$rid'" "$log"; then
        cat "$log" >&2
        echo "run-dotnet-consumer: no warning TOVRAK3MATH001 for $rid" >&2
        exit 1
    fi
    listed=$(sed -n 's/.*The package serves \([^.]*\)\..*/\1/p' "$log" | head -1 | tr -d ' ' | tr , '\n' | sort |
             paste -sd, | sed 's/,/, /g')
    if [ "$listed" != "$served" ]; then
        echo "run-dotnet-consumer: the warning lists $listed, the package serves $served" >&2
        exit 1
    fi
    echo "warned for $rid: the package serves $served"
}
for rid in osx-arm64 linux-x64; do
    dotnet build "$work/consumer" -c Release -r "$rid" -p:UseAppHost=false --source "$release" \
        --disable-build-servers -v quiet -o "$work/bin-$rid" >"$work/build-$rid.log" 2>&1 ||
        { cat "$work/build-$rid.log" >&2; exit 1; }
done
check_rid_warning "$work/build-osx-arm64.log" osx-arm64
check_rid_warning "$work/build-linux-x64.log" ""
# The warning's target alone, for identifiers whose build needs packs that are not here.
for rid in linux-musl-x64 win7-x64; do
    dotnet msbuild "$work/consumer" -t:Tovrak3MathCheckRuntimeIdentifier -p:RuntimeIdentifier="$rid" \
        --disable-build-servers -nologo -v:q >"$work/target-$rid.log" 2>&1 || { cat "$work/target-$rid.log" >&2; exit 1; }
done
check_rid_warning "$work/target-linux-musl-x64.log" linux-musl-x64
check_rid_warning "$work/target-win7-x64.log" ""
