#!/usr/bin/env bash
# Installs the Debian packages of the groups named (scripts/packages.list)
# that are not installed yet, with one apt-get run:
#   scripts/ensure-packages.sh GROUP...      (--all: every group)
#   scripts/ensure-packages.sh --list GROUP...   prints the packages only
#   scripts/ensure-packages.sh --missing GROUP...   prints those it would install
# Quiet when everything is there; needs root (or sudo) only when it is not.
# A package of another architecture (name:i386) adds that architecture first;
# one from Debian's backports (name/bookworm-backports) adds that suite to
# apt's sources first, so that apt takes it from there and all else as before.
set -euo pipefail
list=$(dirname "$0")/packages.list
print_only=false missing_only=false
case "${1:-}" in
    --list) print_only=true; shift ;;
    --missing) missing_only=true; shift ;;
esac
groups=("$@")
if [ "${groups[*]}" = --all ]; then
    mapfile -t groups < <(sed -n 's/^\([a-z-]*\):.*/\1/p' "$list")
fi
if [ ${#groups[@]} -eq 0 ]; then
    echo "usage: scripts/ensure-packages.sh [--list|--missing] GROUP...|--all  (groups: scripts/packages.list)" >&2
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

# Installed, and from backports where the list asks for backports (their
# versions carry "~bpo").
is_installed() {
    local name=${1%%/*} state
    state=$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null) || return 1
    case "$state" in "install ok installed "*) ;; *) return 1 ;; esac
    case "$1" in */*-backports) [[ $state == *~bpo* ]] ;; esac
}
missing=()
for package in "${packages[@]}"; do
    is_installed "$package" || missing+=("$package")
done
if $missing_only; then
    [ ${#missing[@]} -eq 0 ] || echo "${missing[*]}"
    exit 0
fi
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
        */*-backports)
            suite=${package#*/}
            if ! grep -rqsw -- "$suite" /etc/apt/sources.list /etc/apt/sources.list.d/; then
                mirror=$("$(dirname "$0")/debian-mirror.sh")
                printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
                    "$mirror" "$suite" /usr/share/keyrings/debian-archive-keyring.gpg |
                    $sudo tee "/etc/apt/sources.list.d/$suite.sources" >/dev/null
            fi
            ;;
    esac
done
$sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
