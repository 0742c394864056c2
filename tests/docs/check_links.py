#!/usr/bin/env python3
"""Checks every relative link of README.md and docs/*.md: the file it names
exists in the tree, and its #anchor is a heading of that page (GitHub's
anchors: lower case, punctuation but '-' and '_' dropped, blanks to '-',
a repeated heading numbered -1, -2, ...).

  check_links.py [PAGE...]     (default: README.md and docs/*.md)

Exit status 0 when every link resolves, 1 when one does not (each named with
its page and line).
"""

import os
import re
import sys

SOURCE_DIR = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
FENCE = re.compile(r"^ *(```+|~~~+)")
LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]*)>?(?:\s+\"[^\"]*\")?\s*\)")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1")


def prose_lines(path):
    """(number, line) of the lines outside code blocks, code spans blanked."""
    fence = None
    for number, line in enumerate(open(path, encoding="utf-8").read().split("\n"), 1):
        match = FENCE.match(line)
        if match:
            if fence is None:
                fence = match.group(1)
            elif line.strip() == fence:
                fence = None
            continue
        if fence is None:
            yield number, CODE_SPAN.sub(lambda span: " " * len(span.group(0)), line)


def slug(heading):
    text = re.sub(r"`([^`]*)`", r"\1", heading)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)  # a link's text only
    text = re.sub(r"<[^>]+>", "", text)
    text = text.strip().lower()
    text = "".join(char for char in text if char.isalnum() or char in " -_")
    return text.replace(" ", "-")


def anchors(path, cache={}):
    if path not in cache:
        seen, found, fence = {}, set(), None
        for line in open(path, encoding="utf-8").read().split("\n"):
            match = FENCE.match(line)
            if match:
                fence = match.group(1) if fence is None else (None if line.strip() == fence else fence)
                continue
            heading = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
            if fence is None and heading:
                base = slug(heading.group(1))
                count = seen.get(base, 0)
                seen[base] = count + 1
                found.add(base if count == 0 else "%s-%d" % (base, count))
        cache[path] = found
    return cache[path]


def check(page):
    problems = []
    for number, line in prose_lines(page):
        for match in LINK.finditer(line):
            target = match.group(1)
            if not target or re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
                continue  # an address of the web, mail: not checked here
            path, _, anchor = target.partition("#")
            where = "%s:%d: %s" % (os.path.relpath(page, SOURCE_DIR), number, target)
            resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            if not resolved.startswith(SOURCE_DIR + os.sep) and resolved != SOURCE_DIR:
                problems.append("%s: leads outside the source tree" % where)
            elif not os.path.exists(resolved):
                missing = os.path.relpath(resolved, SOURCE_DIR)
                hint = " (a page of docs/ that this tree does not have yet)" if missing.startswith("docs" + os.sep) else ""
                problems.append("%s: no such file or folder %s%s" % (where, missing, hint))
            elif anchor and not resolved.endswith(".md"):
                problems.append("%s: an anchor into a file that is not a Markdown page" % where)
            elif anchor and anchor not in anchors(resolved):
                problems.append("%s: %s has no heading with the anchor #%s"
                                % (where, os.path.relpath(resolved, SOURCE_DIR), anchor))
    return problems


def main(arguments):
    if arguments:
        pages = [os.path.realpath(page) for page in arguments]
    else:
        docs = os.path.join(SOURCE_DIR, "docs")
        pages = [os.path.join(SOURCE_DIR, "README.md")] + sorted(
            os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    problems = [problem for page in pages for problem in check(page)]
    for problem in problems:
        print("broken link: " + problem, file=sys.stderr)
    if problems:
        print("%d broken link(s) in %d page(s)" % (len(problems), len(pages)), file=sys.stderr)
        return 1
    print("every relative link and anchor of %d pages resolves" % len(pages))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
