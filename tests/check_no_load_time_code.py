#!/usr/bin/env python3
"""Checks that a shared library runs no code of its own at load or unload and
holds no mutable or thread-local data.

    check_no_load_time_code.py READELF LIBRARY

Fails on init/fini functions or arrays in the dynamic section, on a TLS
segment, and on writable data sections (.data, .bss and their thread-local
kin); the loader's own tables (.got, .dynamic) do not count.
"""
import subprocess
import sys

FORBIDDEN_TAGS = {"(INIT)", "(FINI)", "(INIT_ARRAY)", "(FINI_ARRAY)", "(PREINIT_ARRAY)"}
FORBIDDEN_SECTION_PREFIXES = (".data", ".bss", ".tdata", ".tbss", ".init_array", ".fini_array", ".ctors", ".dtors")


def readelf(tool, option, library):
    return subprocess.run([tool, "--wide", option, library], check=True, capture_output=True, text=True).stdout


def main(tool, library):
    problems = []
    for line in readelf(tool, "--dynamic", library).splitlines():
        fields = line.split()
        if len(fields) >= 2 and fields[1] in FORBIDDEN_TAGS:
            problems.append("dynamic tag %s: code runs at load or unload" % fields[1])
    for line in readelf(tool, "--section-headers", library).splitlines():
        if "]" not in line:
            continue
        fields = line.split("]", 1)[1].split()
        if fields and fields[0].startswith(FORBIDDEN_SECTION_PREFIXES) and not fields[0].startswith(".data.rel.ro"):
            problems.append("section %s: mutable or per-thread data" % fields[0])
    for line in readelf(tool, "--program-headers", library).splitlines():
        if line.split()[:1] == ["TLS"]:
            problems.append("TLS segment: thread-local state")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("no load-time code, no mutable or thread-local data")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.stderr.write("usage: check_no_load_time_code.py READELF LIBRARY\n")
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
