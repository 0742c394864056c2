#!/usr/bin/env python3
"""Checks that a library file exports exactly the four functions.

    check_exports.py NM LIBRARY

Reads the dynamic symbol table with nm and compares the defined global
symbols with the expected set; prints what is missing or extra.
"""
import subprocess
import sys

EXPECTED = {
    "tovrak3Math_povCheckValueAbs",
    "tovrak3Math_povCheckValueProc",
    "tovrak3Math_translateResults",
    "tovrak3Math_translateResultsFloat",
}


def main(nm, library):
    listing = subprocess.run([nm, "-D", "--defined-only", "--format=posix", library],
                             check=True, capture_output=True, text=True).stdout
    exported = {}
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) >= 2:
            exported[fields[0]] = fields[1]
    missing = EXPECTED - exported.keys()
    extra = exported.keys() - EXPECTED
    not_code = {name for name in EXPECTED & exported.keys() if exported[name] != "T"}
    for name in sorted(missing):
        print("missing: %s" % name)
    for name in sorted(extra):
        print("extra: %s (%s)" % (name, exported[name]))
    for name in sorted(not_code):
        print("not a function: %s (%s)" % (name, exported[name]))
    if missing or extra or not_code:
        return 1
    print("exports exactly: %s" % ", ".join(sorted(EXPECTED)))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.stderr.write("usage: check_exports.py NM LIBRARY\n")
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
