#!/usr/bin/env python3
"""Checks that the README's speed figures are the performance page's.

The README's section "Performance" names one processor in bold, as
docs/performance.md does above each of its tables ("**AMD EPYC (Zen 5)**").
Under that processor on the performance page:

  - the table of "The checks" has a row per check and corpus; its rows for
    the corpus "unseen" must give the README's check table (check, library,
    straightforward, ratio), cell for cell;
  - the table of "The translation" has a row per number type and block
    size, with the time against memcpy's; the README's translation table
    gives for each type the range over the blocks that are not the largest
    ("1.38 to 1.66", or one figure when they agree) and the largest block's
    figure, in the page's own digits.

  check_performance_figures.py [SOURCE_DIR]   (default: this tree)

Each difference is one line naming the page, the table and the row; exit
status 1 when there is one.
"""
import os
import re
import sys

README = "README.md"
PERFORMANCE = os.path.join("docs", "performance.md")


def section(text, heading):
    found = re.search(r"^## %s\n(.*?)(?=^## |\Z)" % re.escape(heading), text, re.M | re.S)
    return found.group(1) if found else ""


def first_table(text):
    """The rows (lists of cells) of the first table in text, without the
    header and its rule."""
    rows = []
    for line in text.split("\n"):
        if line.startswith("|"):
            rows.append([cell.strip() for cell in line.strip().strip("|").split("|")])
        elif rows:
            break
    return rows[2:]


def table_of(text, processor):
    """The first table after the paragraph that starts with the processor's
    bold name, [] without one (the name in bold elsewhere is prose)."""
    start = re.search(r"^\*\*%s\*\*" % re.escape(processor), text, re.M)
    return first_table(text[start.start():]) if start else []


def cells(row):
    return "nothing" if row is None else "| %s |" % " | ".join(row)


def figure_range(figures):
    """'low to high' of the page's figures in its own digits, one when they agree."""
    ordered = sorted(figures, key=float)
    return ordered[0] if ordered[0] == ordered[-1] else "%s to %s" % (ordered[0], ordered[-1])


def check(source_dir):
    def read(path):
        with open(os.path.join(source_dir, path), encoding="utf-8") as f:
            return f.read()

    readme, performance = section(read(README), "Performance"), read(PERFORMANCE)
    named = re.search(r"\*\*([^*]+)\*\*", readme)
    if not named:
        return ["%s: the section Performance names no processor in bold" % README]
    processor = named.group(1)
    readme_checks, readme_translation = first_table(readme), first_table(readme[readme.find("| translation |"):])
    page_checks = table_of(section(performance, "The checks"), processor)
    page_translation = table_of(section(performance, "The translation"), processor)
    if not page_checks or not page_translation:
        return ["%s: no table of the checks and of the translation under **%s**, which %s names"
                % (PERFORMANCE, processor, README)]
    if not readme_checks or not readme_translation:
        return ["%s: the section Performance has no table of the checks and of the translation" % README]

    problems = []
    # | check | corpus | library | reference | reference / library | goal |
    want = {row[0]: row[2:5] for row in page_checks if row[1] == "unseen"}
    got = {row[0]: row[1:4] for row in readme_checks}
    for check_name in sorted(set(want) | set(got)):
        if want.get(check_name) != got.get(check_name):
            problems.append("%s: the checks' row %s reads %s, the unseen corpus on %s under **%s** %s"
                            % (README, check_name, cells(got.get(check_name)), PERFORMANCE, processor,
                               cells(want.get(check_name))))

    # | translation | samples | library / memcpy | ... |
    largest = max(int(row[1].replace(",", "")) for row in page_translation)
    want = {}
    for kind in dict.fromkeys(row[0] for row in page_translation):
        rows = [row for row in page_translation if row[0] == kind]
        want[kind] = [figure_range([row[2] for row in rows if int(row[1].replace(",", "")) < largest]),
                      figure_range([row[2] for row in rows if int(row[1].replace(",", "")) == largest])]
    got = {row[0]: row[1:3] for row in readme_translation}
    for kind in sorted(set(want) | set(got)):
        if want.get(kind) != got.get(kind):
            problems.append("%s: the translation's row %s reads %s, %s under **%s** %s"
                            % (README, kind, cells(got.get(kind)), PERFORMANCE, processor, cells(want.get(kind))))
    return problems


def main(argv):
    source_dir = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    problems = check(source_dir)
    for problem in problems:
        print("FAIL: " + problem, file=sys.stderr)
    if problems:
        return 1
    print("%s: the speed figures are those of %s" % (README, PERFORMANCE))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
