# Sourced by the scripts that run dotnet: its home, caches and NuGet packages
# inside the given build tree (so that two builds share nothing and leave
# nothing in the user's home), no telemetry, no banner, no build servers
# that outlive the command.
#   source scripts/dotnet-env.sh TREE
if ! command -v dotnet >/dev/null; then
    echo "dotnet: not found; the .NET SDK (8.0 or later) is needed for the .NET binding and its package" >&2
    exit 2
fi
mkdir -p "$1"
DOTNET_CLI_HOME=$(cd "$1" && pwd)/home
NUGET_PACKAGES=$(cd "$1" && pwd)/packages
export DOTNET_CLI_HOME NUGET_PACKAGES DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 \
    DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1 DOTNET_CLI_WORKLOAD_UPDATE_NOTIFY_DISABLE=1 MSBUILDDISABLENODEREUSE=1 \
    DOTNET_CLI_USE_MSBUILD_SERVER=0 NUGET_CERT_REVOCATION_MODE=offline
