#!/usr/bin/env bash
# Installs the Debian packages of the groups named (scripts/packages.list)
# that are not installed yet, with one apt-get run:
#   scripts/ensure-packages.sh GROUP...      (--all: every group)
#   scripts/ensure-packages.sh --list GROUP...   prints the packages only
# Quiet when everything is there; needs root (or sudo) only when it is not.
# A package of another architecture (name:i386) adds that architecture first.
set -euo pipefail
list=$(dirname "$0")/packages.list
print_only=false
if [ "${1:-}" = --list ]; then
    print_only=true
    shift
fi
groups=("$@")
if [ "${groups[*]}" = --all ]; then
    mapfile -t groups < <(sed -n 's/^\([a-z-]*\):.*/\1/p' "$list")
fi
if [ ${#groups[@]} -eq 0 ]; then
    echo "usage: scripts/ensure-packages.sh [--list] GROUP...|--all  (groups: scripts/packages.list)" >&2
    exit 2
fi
packages=()
for group in "${groups[@]}"; do
    line=$(grep -E "^$group:" "$list" || true)
    if [ -z "$line" ]; then
        echo "ensure-packages: no group '$group' in $list" >&2
        exit 2
    fi
    read -r -a names <<<"${line#*:}"
    packages+=("${names[@]}")
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)
if $print_only; then
    echo "${packages[*]}"
    exit 0
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "ensure-packages: need root to install ${missing[*]}" >&2; exit 1; }
    sudo=sudo
fi
for package in "${missing[@]}"; do
    case "$package" in
        *:*)
            architecture=${package#*:}
            if [ "$architecture" != "$(dpkg --print-architecture)" ] &&
               ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
                $sudo dpkg --add-architecture "$architecture"
            fi
            ;;
    esac
done
$sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
