#!/usr/bin/env python3
"""Checks that the qualification page's figures are those of the published
case table (case_table/shared_cases.txt) and of the table the program names
as its release's (case_table/released_table.h).

In the page's examples, the lines of a report under "Case table" give the
table's version, size and SHA-256; the per-function lines give its cases of
each kind, "all four" and the verdict their sum; the prose names the sum
with thousands separators ("109,747 cases"). Every figure the page shows of
the table must be the table's, whatever example it stands in.

  check_qualification_figures.py [SOURCE_DIR]   (default: this tree)

Each difference is one line; exit status 1 when there is one.
"""
import hashlib
import os
import re
import sys

PAGE = os.path.join("docs", "qualification.md")
TABLE = os.path.join("case_table", "shared_cases.txt")
RELEASED = os.path.join("case_table", "released_table.h")
FUNCTIONS = {"tovrak3Math_translateResults": "translate", "tovrak3Math_translateResultsFloat": "translateFloat",
             "tovrak3Math_povCheckValueAbs": "abs", "tovrak3Math_povCheckValueProc": "proc"}


def table_figures(source):
    with open(os.path.join(source, TABLE), "rb") as f:
        data = f.read()
    counts = {kind: 0 for kind in FUNCTIONS.values()}
    for line in data.decode("utf-8").splitlines():
        if line and not line.startswith("#"):
            counts[line.split()[0]] += 1
    version = data.split(b"\n", 1)[0].decode().split(": ", 1)[1]
    return {"version": version, "size": str(len(data)), "sha256": hashlib.sha256(data).hexdigest(),
            "counts": counts, "total": sum(counts.values())}


def differences(source):
    table = table_figures(source)
    with open(os.path.join(source, PAGE), encoding="utf-8") as f:
        lines = f.read().split("\n")
    found = []

    def check(number, what, shown, actual):
        if shown != actual:
            found.append("%s:%d: %s %s, the table's is %s" % (PAGE, number, what, shown, actual))

    with open(os.path.join(source, RELEASED), encoding="utf-8") as f:
        released = f.read()
    released_version = re.search(r"kReleasedVersion = (\d+);", released).group(1)
    released_sha256 = re.search(r'kReleasedSha256 = "([0-9a-f]{64})";', released).group(1)
    if (released_version, released_sha256) != (table["version"], table["sha256"]):
        found.append("%s: names table version %s, SHA-256 %s; the table is version %s, SHA-256 %s"
                     % (RELEASED, released_version, released_sha256, table["version"], table["sha256"]))

    shown_any = set()
    for index, line in enumerate(lines):
        number = index + 1
        if line.startswith("Case table "):
            for below in range(index + 1, min(index + 6, len(lines))):
                field = re.match(r"  (version|size|SHA-256) +(\S+)", lines[below])
                if not field:
                    continue
                key = {"version": "version", "size": "size", "SHA-256": "sha256"}[field.group(1)]
                check(below + 1, "shows the table's " + field.group(1), field.group(2), table[key])
                shown_any.add(key)
        row = re.match(r"  (tovrak3Math_\w+) +(\d+) +\d+$", line)
        if row and row.group(1) in FUNCTIONS:
            check(number, "counts %s cases of %s," % (row.group(2), row.group(1)), int(row.group(2)),
                  table["counts"][FUNCTIONS[row.group(1)]])
            shown_any.add("counts")
        for pattern in (r"^  all four +(\d+) ", r"PASS: all (\d+) cases match", r"\(of (\d+) cases"):
            for total in re.findall(pattern, line):
                check(number, "counts", int(total), table["total"])
        for total in re.findall(r"\b(\d{1,3}(?:,\d{3})+) cases\b", line):
            check(number, "counts", int(total.replace(",", "")), table["total"])
    for key in ("version", "size", "sha256", "counts"):
        if key not in shown_any:
            found.append("%s: shows no table %s (the check would prove nothing)" % (PAGE, key))
    return found


def main():
    source = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
    found = differences(source)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
