#!/usr/bin/env python3
"""Checks that the import table on the Windows page is the built DLL's.

    check_dll_imports.py OBJDUMP DLL PAGE

PAGE's section "What the DLL imports" holds a table whose rows read

    | `msvcrt.dll` | `log10`, `memmove` | 32-bit and 64-bit | why |

(the DLL imported from, the functions, which builds import them: "32-bit",
"64-bit" or "32-bit and 64-bit", and a reason the check does not read).
The functions the page lists for DLL's processor must be exactly those of
DLL's import tables, as `objdump -p` prints them. Each difference is one
line naming the page, the DLL imported from and the function; exit status 1
when there is one, 2 when the DLL or the page cannot be read.
"""
import os
import re
import subprocess
import sys

SECTION = "What the DLL imports"
BITS = {"pei-i386": "32-bit", "pei-x86-64": "64-bit"}
FOR_WHICH = {"32-bit": {"32-bit"}, "64-bit": {"64-bit"}, "32-bit and 64-bit": {"32-bit", "64-bit"}}


def dll_imports(private):
    """{(DLL name, function)} of `objdump -p`'s import tables."""
    imports = set()
    for block in re.split(r"^\s*DLL Name: ", private, flags=re.M)[1:]:
        lines = block.split("\n")
        dll = lines[0].strip()
        # 	1322c	  142  _amsg_exit   (address, hint, name), up to the blank line
        for line in lines[2:]:
            fields = line.split()
            if not fields:
                break
            imports.add((dll, fields[-1]))
    return imports


def page_imports(text, bits):
    """{(DLL name, function)} that the page's table lists for the DLLs of
    `bits`, and the problems of rows it cannot read."""
    section = re.search(r"^## %s\n(.*?)(?=^## |\Z)" % re.escape(SECTION), text, re.M | re.S)
    if not section:
        return set(), ['no section "## %s"' % SECTION]
    listed, problems, rows = set(), [], 0
    for line in section.group(1).split("\n"):
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")] if line.startswith("|") else []
        if len(cells) < 3 or not re.fullmatch(r"`[^`]+\.dll`", cells[0], re.I):
            continue  # not a table row, or the header or its rule
        rows += 1
        dll = cells[0].strip("`")
        functions = re.findall(r"`([^`]+)`", cells[1])
        if cells[2] not in FOR_WHICH or not functions:
            problems.append("a row of %s that the check cannot read: %s" % (cells[0], line.strip()))
        elif bits in FOR_WHICH[cells[2]]:
            listed.update((dll, function) for function in functions)
    if rows == 0:
        problems.append('the section "## %s" has no table of imports' % SECTION)
    return listed, problems


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: check_dll_imports.py OBJDUMP DLL PAGE\n")
        return 2
    tool, path, page = argv[1:]
    try:
        private = subprocess.run([tool, "-p", path], check=True, capture_output=True, text=True).stdout
        text = open(page, encoding="utf-8").read()
    except (OSError, subprocess.CalledProcessError) as e:
        sys.stderr.write("check_dll_imports: %s\n" % (getattr(e, "stderr", None) or e))
        return 2
    file_format = re.search(r"file format (\S+)", private)
    bits = BITS.get(file_format.group(1)) if file_format else None
    if bits is None:
        sys.stderr.write("check_dll_imports: %s: not an x86 or x64 Windows image\n" % path)
        return 2
    name = os.path.basename(page)
    built = dll_imports(private)
    listed, problems = page_imports(text, bits)
    # Windows compares DLL names without regard to case; the messages keep the DLL's spelling.
    spelling = {dll.lower(): dll for dll, _ in listed | built}
    built = {(dll.lower(), function) for dll, function in built}
    listed = {(dll.lower(), function) for dll, function in listed}
    problems = ["%s: %s" % (name, problem) for problem in problems]
    if not built:
        problems.append("%s: objdump shows no imports" % path)
    for dll, function in sorted(built - listed):
        problems.append("%s: the %s DLL imports %s from %s, which the page does not list"
                        % (name, bits, function, spelling[dll]))
    for dll, function in sorted(listed - built):
        problems.append("%s: lists %s from %s for the %s DLL, which does not import it"
                        % (name, function, spelling[dll], bits))
    for problem in problems:
        print("FAIL: " + problem)
    if not problems:
        print("%s: the %s DLL's %d imports are the page's" % (name, bits, len(built)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
