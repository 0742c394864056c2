#!/usr/bin/env python3
"""Checks that Debian packages hold exactly the files their page lists.

    check_deb_contents.py PAGE TRIPLET DEB...

PAGE has one fenced block with the info string `text no-run package-files`:
a package's name on a line of its own, then its files indented below it,
each a path, a link with its target after " -> ":

    libtovrak3-math1
      /usr/lib/<triplet>/libtovrak3_math.so.1 -> libtovrak3_math.so.1.0
      /usr/lib/<triplet>/libtovrak3_math.so.1.0

<triplet> stands for TRIPLET, the packages' multiarch folder. Each DEB's
files and links (folders left out), as `dpkg-deb -c` lists them, must be
those the page lists under its package name (its control field Package).
Each difference is one line naming the page, the package file and the
path; exit status 1 when there is one, 2 when a file cannot be read.
"""
import os
import re
import subprocess
import sys

INFO = "text no-run package-files"


def page_listing(text):
    """{package: {path or "path -> target"}} of the page's listing."""
    block = re.search(r"^```%s\n(.*?)^```$" % re.escape(INFO), text, re.M | re.S)
    listing, package = {}, None
    for line in block.group(1).split("\n") if block else []:
        if line.strip() and not line[0].isspace():
            package = line.strip()
            listing[package] = set()
        elif line.strip() and package:
            listing[package].add(line.strip())
    return listing


def deb_listing(path):
    """(Package field, {path or "path -> target"}) of a .deb, folders left out."""
    package = subprocess.run(["dpkg-deb", "-f", path, "Package"], check=True, capture_output=True, text=True)
    contents = subprocess.run(["dpkg-deb", "-c", path], check=True, capture_output=True, text=True)
    files = set()
    # -rw-r--r-- root/root  5592 2026-12-14 00:46 ./usr/include/tovrak3_math.h
    # lrwxrwxrwx root/root     0 2026-12-14 00:46 ./usr/lib/.../libtovrak3_math.so -> libtovrak3_math.so.1
    for line in contents.stdout.splitlines():
        fields = line.split(None, 5)
        if len(fields) == 6 and not fields[0].startswith("d"):
            files.add(fields[5][1:] if fields[5].startswith("./") else fields[5])
    return package.stdout.strip(), files


def check(page_name, listing, triplet, debs):
    problems = []
    for deb in debs:
        package, held = deb_listing(deb)
        name = os.path.basename(deb)
        if package not in listing:
            problems.append("%s: lists no files for the package %s (%s)" % (page_name, package, name))
            continue
        listed = {entry.replace("<triplet>", triplet) for entry in listing[package]}
        for entry in sorted(held - listed):
            problems.append("%s: %s holds %s, which the page does not list" % (page_name, name, entry))
        for entry in sorted(listed - held):
            problems.append("%s: lists %s for %s, which does not hold it" % (page_name, entry, name))
    return problems


def main(argv):
    if len(argv) < 4:
        sys.stderr.write("usage: check_deb_contents.py PAGE TRIPLET DEB...\n")
        return 2
    page, triplet, debs = argv[1], argv[2], argv[3:]
    source_dir = os.path.realpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    page_name = os.path.relpath(os.path.realpath(page), source_dir)
    page_name = page if page_name.startswith("..") else page_name
    try:
        with open(page, encoding="utf-8") as f:
            listing = page_listing(f.read())
        if not listing:
            print('FAIL: %s: no listing of the packages\' files (a block "```%s")' % (page_name, INFO), file=sys.stderr)
            return 1
        problems = check(page_name, listing, triplet, debs)
    except (OSError, subprocess.CalledProcessError) as e:
        sys.stderr.write("check_deb_contents: %s\n" % (getattr(e, "stderr", None) or e))
        return 2
    for problem in problems:
        print("FAIL: " + problem, file=sys.stderr)
    if problems:
        return 1
    print("%s: %s hold the files the page lists" % (page_name, ", ".join(os.path.basename(deb) for deb in debs)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
