#!/usr/bin/env bash
# The README's quick start as a newcomer meets it: a fresh Debian 12 minbase
# root with git and nothing else (as whoever cloned the repository has it),
# this checkout inside it at the same path, and the README's two commands run
# there as root with nothing installed by hand:
#   ./dev example   must print the example station's report;
#   ./dev test      must build and pass every test.
# A package that only this machine or CI installs then fails here at once.
# The build tree they leave, build/release, lies at the same path for this
# machine's own later steps (the same Debian release, the same libraries).
#   scripts/test-quick-start.sh
# The root is made afresh in a folder of its own outside the checkout (which
# it holds), with debootstrap from the Debian mirror apt uses here
# (DEBIAN_MIRROR overrides it), and removed at the end. Needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
work=$(mktemp -d "${TMPDIR:-/var/tmp}/tovrak3-quick-start.XXXXXX")
root=$work/root

scripts/ensure-packages.sh roots
mirror=$(scripts/debian-mirror.sh)

mounts=()
cleanup() {
    local index
    for ((index = ${#mounts[@]} - 1; index >= 0; index--)); do
        umount -R "${mounts[index]}" 2>/dev/null || umount -R -l "${mounts[index]}" || true
    done
    mounts=()
}
finish() {
    cleanup
    rm -rf --one-file-system "$work"
}
trap finish EXIT INT TERM

echo "test-quick-start: making a fresh Debian 12 root from $mirror"
if ! debootstrap --variant=minbase --include=git bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
    tail -n 20 "$work/debootstrap.log" >&2
    echo "test-quick-start: debootstrap failed (its log's end above)" >&2
    exit 1
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

mkdir -p "$root$source_dir"
mount --bind "$source_dir" "$root$source_dir"
mounts+=("$root$source_dir")
mount -t proc proc "$root/proc"
mounts+=("$root/proc")
mount --rbind /dev "$root/dev"
mount --make-rslave "$root/dev"
mounts+=("$root/dev")
mount --rbind /sys "$root/sys"
mount --make-rslave "$root/sys"
mounts+=("$root/sys")

# A login's environment, not this machine's: no PATH entry, variable or
# tool of the host reaches the commands.
in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        LANG=C.UTF-8 TERM=dumb /bin/bash -c 'cd "$1" && shift && "$@"' bash "$source_dir" "$@"
}

echo "test-quick-start: ./dev example"
in_root ./dev example | tee "$work/example.txt"
# The report the README shows, after whatever the install printed first.
sed -n '/^\$ \.\/dev example$/,/^```$/p' README.md | sed '1d;$d' >"$work/readme-report.txt"
lines=$(wc -l <"$work/readme-report.txt")
if [ "$lines" -lt 5 ] || ! tail -n "$lines" "$work/example.txt" | diff -u "$work/readme-report.txt" - >&2; then
    echo "test-quick-start: ./dev example did not print the README's report (the differences above)" >&2
    exit 1
fi
echo "test-quick-start: ./dev test"
in_root ./dev test
echo "test-quick-start: both commands passed in a fresh Debian 12"
