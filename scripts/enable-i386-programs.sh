#!/usr/bin/env bash
# Makes 32-bit x86 programs runnable: the i686 Linux tests and wine's 32-bit
# loader, which runs the 32-bit DLL's tests. Where the kernel runs them
# natively nothing changes. Some virtual machines' kernels refuse them
# ("Exec format error"); there qemu-i386 is registered for 32-bit x86 ELF
# files through binfmt_misc, so the same programs run under emulation.
# Needs root for the registration; idempotent.
set -euo pipefail
cd "$(dirname "$0")/.."

binfmt=/proc/sys/fs/binfmt_misc
qemu=/usr/bin/qemu-i386
# A registration of another QEMU (Debian 12's own qemu-i386-static, which
# takes a minute for each 32-bit wine start) gives way to this one.
if [ -e "$binfmt/qemu-i386" ] && ! grep -qx "interpreter $qemu" "$binfmt/qemu-i386"; then
    echo -1 >"$binfmt/qemu-i386"
fi

probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
# The smallest 32-bit program: exit(0) through the 32-bit system call.
printf '.globl _start\n_start:\n movl $1, %%eax\n xorl %%ebx, %%ebx\n int $0x80\n' >"$probe_dir/probe.s"
gcc -m32 -nostdlib -static "$probe_dir/probe.s" -o "$probe_dir/probe"
if "$probe_dir/probe" 2>/dev/null; then
    exit 0
fi

scripts/ensure-packages.sh cross
[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt"
if [ ! -e "$binfmt/qemu-i386" ]; then
    # ELF, 32-bit, little-endian, executable or shared object, machine 3 (i386);
    # F: the interpreter is opened now, so it serves chroots and wine too.
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    echo ":qemu-i386:M::$magic:$mask:$qemu:F" >"$binfmt/register"
fi
if ! "$probe_dir/probe"; then
    echo "enable-i386-programs: 32-bit x86 programs do not run, not even under qemu-i386" >&2
    exit 1
fi
echo "enable-i386-programs: this kernel runs no 32-bit x86 programs; they run under qemu-i386 (binfmt_misc)"
