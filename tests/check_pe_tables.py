#!/usr/bin/env python3
"""Checks the export and import tables of the Windows DLL.

    check_pe_tables.py OBJDUMP DLL

Reads `objdump -p` and `objdump -h` of the file and checks that
  - the export directory names the module "tovrak3_math.dll",
  - it exports exactly the four functions, by name, numbered 1 to 4 in
    alphabetical order, each pointing into code (no data, no forwarders),
  - it imports from KERNEL32.dll and the C runtime (msvcrt.dll) only,
  - the COFF header carries no link time (zero),
and prints both tables and whether the file has a TLS directory.
"""
import re
import struct
import subprocess
import sys

MODULE = "tovrak3_math.dll"
EXPORTS = [
    "tovrak3Math_povCheckValueAbs",
    "tovrak3Math_povCheckValueProc",
    "tovrak3Math_translateResults",
    "tovrak3Math_translateResultsFloat",
]
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}


def objdump(tool, option, path):
    return subprocess.run([tool, option, path], check=True, capture_output=True, text=True).stdout


def code_ranges(headers):
    """(start, end) virtual addresses of the sections marked CODE."""
    ranges = []
    lines = headers.splitlines()
    for i, line in enumerate(lines):
        fields = line.split()
        if len(fields) >= 7 and fields[0].isdigit() and i + 1 < len(lines) and "CODE" in lines[i + 1]:
            size, vma = int(fields[2], 16), int(fields[3], 16)
            ranges.append((vma, vma + size))
    return ranges


def check(private, headers):
    problems = []
    image_base = int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)", private, re.M).group(1), 16)

    name = re.search(r"^Name\s+[0-9a-fA-F]+\s+(\S+)", private, re.M)
    if not name or name.group(1) != MODULE:
        problems.append("export directory names %s, want %s" % (name.group(1) if name else "nothing", MODULE))
    base = re.search(r"^Ordinal Base\s+(\d+)", private, re.M)
    ordinal_base = int(base.group(1)) if base else None
    if ordinal_base != 1:
        problems.append("ordinal base is %s, want 1" % ordinal_base)

    # [   0] +base[   1] 1a90 Export RVA
    addresses = {}
    for index, rva, kind in re.findall(r"^\s*\[\s*(\d+)\] \+base\[\s*\d+\] ([0-9a-fA-F]+) (\w+) RVA", private, re.M):
        addresses[int(index)] = (int(rva, 16), kind)
    # [Ordinal/Name Pointer] Table:   [   0] tovrak3Math_povCheckValueAbs
    table = private.split("[Ordinal/Name Pointer] Table", 1)
    names = re.findall(r"^\s*\[\s*(\d+)\] (\S+)$", table[1].split("\n\n", 1)[0], re.M) if len(table) == 2 else []
    named = {export: int(index) + (ordinal_base or 0) for index, export in names}

    print("exports of %s:" % MODULE)
    for export, ordinal in sorted(named.items(), key=lambda item: item[1]):
        print("  %d %s" % (ordinal, export))
    wanted = {export: ordinal for ordinal, export in enumerate(EXPORTS, start=1)}
    if named != wanted:
        problems.append("exports %s, want %s" % (sorted(named.items(), key=lambda i: i[1]), sorted(wanted.items(), key=lambda i: i[1])))
    if len(addresses) != len(EXPORTS):
        problems.append("export address table has %d entries, want %d" % (len(addresses), len(EXPORTS)))
    code = code_ranges(headers)
    for index, (rva, kind) in sorted(addresses.items()):
        address = image_base + rva
        if kind != "Export":
            problems.append("entry %d is a %s, not a function" % (index + 1, kind))
        elif not any(start <= address < end for start, end in code):
            problems.append("entry %d (RVA %x) is not in a code section: exported data" % (index + 1, rva))

    imports = re.findall(r"^\s*DLL Name: (\S+)", private, re.M)
    print("imports from: %s" % ", ".join(imports))
    foreign = [dll for dll in imports if dll.lower() not in SYSTEM_DLLS]
    if foreign:
        problems.append("imports from non-system DLLs: %s" % ", ".join(foreign))
    if "kernel32.dll" not in {dll.lower() for dll in imports}:
        problems.append("does not import KERNEL32.dll")

    tls = re.search(r"^Entry 9 ([0-9a-fA-F]+) ([0-9a-fA-F]+)", private, re.M)
    print("TLS directory: %s" % ("present (the toolchain's start-up code)" if tls and int(tls.group(2), 16) else "none"))
    return problems


def check_time_stamp(path):
    """The COFF header's link time must be zero: a rebuild gives the same bytes."""
    with open(path, "rb") as f:
        data = f.read(4096)
    header = struct.unpack_from("<I", data, 0x3C)[0]
    stamp = struct.unpack_from("<I", data, header + 8)[0]
    print("COFF header time stamp: %d" % stamp)
    return [] if stamp == 0 else ["the COFF header carries the link time %d" % stamp]


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: check_pe_tables.py OBJDUMP DLL\n")
        return 2
    tool, path = argv[1], argv[2]
    try:
        private = objdump(tool, "-p", path)
        headers = objdump(tool, "-h", path)
    except subprocess.CalledProcessError as e:
        sys.stderr.write("check_pe_tables: %s: objdump cannot read it: %s\n" % (path, e.stderr.strip().splitlines()[-1] if e.stderr.strip() else e))
        return 2
    except OSError as e:
        sys.stderr.write("check_pe_tables: cannot run %s: %s\n" % (tool, e.strerror or e))
        return 2
    if "file format pei-i386" not in private and "file format pei-x86-64" not in private:
        sys.stderr.write("check_pe_tables: %s: not an x86 or x64 Windows image\n" % path)
        return 1
    problems = check(private, headers)
    problems += check_time_stamp(path)
    for problem in problems:
        print("FAIL: %s" % problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
