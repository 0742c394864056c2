#!/usr/bin/env python3
"""Checks the exploit mitigations of a built library file.

    check_hardening.py elf READELF LIBRARY
    check_hardening.py pe OBJDUMP DLL

ELF: a GNU_RELRO segment with immediate binding (BIND_NOW), a stack that is
not executable, stack canaries (the file calls __stack_chk_fail), and on x86-64
the IBT and SHSTK properties of -fcf-protection.
PE: DYNAMIC_BASE and NX_COMPAT, and HIGH_ENTROPY_VA on x64.
Prints what it found; exits 1 when anything is missing.
"""
import re
import subprocess
import sys

# Where the linked file keeps the IBT/SHSTK notes of -fcf-protection. On
# 32-bit x86 the library is built with the flag too, but the link drops the
# notes: glibc's __stack_chk_fail_local (libc_nonshared.a), which the stack
# canaries need there, is built without them.
CET_MACHINES = ("Advanced Micro Devices X86-64",)


def run(command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def check_elf(readelf, path):
    header = run([readelf, "--wide", "--file-header", path])
    segments = run([readelf, "--wide", "--program-headers", path])
    dynamic = run([readelf, "--wide", "--dynamic", path])
    symbols = run([readelf, "--wide", "--dyn-syms", path])
    notes = run([readelf, "--wide", "--notes", path])
    machine = re.search(r"^\s*Machine:\s+(.+?)\s*$", header, re.M).group(1)

    problems = []
    if not re.search(r"^\s*GNU_RELRO\s", segments, re.M):
        problems.append("no GNU_RELRO segment: relocated data stays writable")
    if not re.search(r"\(FLAGS\)\s+.*\bBIND_NOW\b|\(FLAGS_1\)\s+Flags:.*\bNOW\b", dynamic):
        problems.append("no BIND_NOW: symbols are bound lazily and the GOT stays writable")
    stack = re.search(r"^\s*GNU_STACK\s.*\s(R?W?E?)\s+0x[0-9a-f]+$", segments, re.M)
    if not stack:
        problems.append("no GNU_STACK segment: the loader makes the stack executable")
    elif "E" in stack.group(1):
        problems.append("GNU_STACK is executable")
    if not re.search(r"\bUND\s+__stack_chk_fail\b", symbols):
        problems.append("no call of __stack_chk_fail: built without stack canaries")
    if machine in CET_MACHINES:
        properties = re.search(r"x86 feature:\s*(.+)$", notes, re.M)
        features = {f.strip() for f in properties.group(1).split(",")} if properties else set()
        for feature in ("IBT", "SHSTK"):
            if feature not in features:
                problems.append("no %s property: some object was built without -fcf-protection" % feature)
    print("%s: %s, RELRO, BIND_NOW, stack, canaries%s checked"
          % (path, machine, ", IBT/SHSTK" if machine in CET_MACHINES else ""))
    return problems


def check_pe(objdump, path):
    private = run([objdump, "-p", path])
    flags = set(re.findall(r"^\s+(DYNAMIC_BASE|NX_COMPAT|HIGH_ENTROPY_VA)\s*$", private, re.M))
    wanted = {"DYNAMIC_BASE", "NX_COMPAT"}
    if "file format pei-x86-64" in private:
        wanted.add("HIGH_ENTROPY_VA")
    problems = ["DllCharacteristics lacks %s" % flag for flag in sorted(wanted - flags)]
    print("%s: DllCharacteristics %s" % (path, ", ".join(sorted(flags)) or "none"))
    return problems


def main(argv):
    if len(argv) != 4 or argv[1] not in ("elf", "pe"):
        sys.stderr.write("usage: check_hardening.py elf READELF LIBRARY | pe OBJDUMP DLL\n")
        return 2
    kind, tool, path = argv[1:]
    try:
        problems = check_elf(tool, path) if kind == "elf" else check_pe(tool, path)
    except subprocess.CalledProcessError:
        sys.stderr.write("check_hardening: %s: %s cannot read it\n" % (path, tool))
        return 2
    except OSError as e:
        sys.stderr.write("check_hardening: cannot run %s: %s\n" % (tool, e.strerror or e))
        return 2
    for problem in problems:
        print("FAIL: %s" % problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
