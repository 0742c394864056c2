#!/usr/bin/env python3
"""Checks the facts of docs/development.md that the build defines elsewhere:

  - the platform table (| platform | preset | ... |) names exactly the
    platform presets of CMakePresets.json (the build machine's `release` and
    every configure preset with a toolchain file, its own or inherited), and
    exactly the presets scripts/release.sh builds (its `linux_platforms`
    list, its `build` lines for Windows and its `cmake --preset NAME` lines);
  - the release-file table names a `.tar.gz` for exactly the Debian
    architectures of `linux_platforms`, and exactly the wheels release.sh
    makes (its `wheel PLATFORM_TAG ...` lines);
  - a count in words of the wheels, the Linux targets or the other Linux
    targets (those but the build machine's, `release`) in the page's text,
    "the four wheels", is the count of those;
  - the CI table (| stage | script | ... |) names exactly the stages of
    .ci/run (its `stage NAME` and `stage_background NAME` lines).

  check_development_page.py [SOURCE_DIR]   (default: this tree)

Each difference is one line naming the page and what differs; exit status 1
when there is one.
"""
import json
import os
import re
import sys

PAGE = os.path.join("docs", "development.md")
NUMBERS = {"one": 1, "two": 2, "three": 3, "four": 4, "five": 5, "six": 6, "seven": 7, "eight": 8, "nine": 9, "ten": 10}


def table_rows(text, heading):
    """The cells of each row of the first table under `## heading`, header
    and rule left out."""
    section = re.search(r"^## %s\n(.*?)(?=^## |\Z)" % re.escape(heading), text, re.M | re.S)
    rows, started = [], False
    for line in section.group(1).split("\n") if section else []:
        if not line.startswith("|"):
            if started:
                break  # the first table ends
            continue
        started = True
        rows.append([cell.strip() for cell in line.strip().strip("|").split("|")])
    return rows[2:]


def preset_platforms(presets):
    """`release` and the visible configure presets that are built with a toolchain file."""
    by_name = {preset["name"]: preset for preset in presets["configurePresets"]}

    def toolchain(preset):
        if "toolchainFile" in preset:
            return preset["toolchainFile"]
        parents = preset.get("inherits", [])
        for parent in [parents] if isinstance(parents, str) else parents:
            found = toolchain(by_name[parent])
            if found:
                return found
        return None

    return {"release"} | {name for name, preset in by_name.items()
                          if not preset.get("hidden") and toolchain(preset)}


def release_script(text):
    """({Linux preset: Debian architecture}, the other presets (Windows'
    `build` lines, WebAssembly's `cmake --preset NAME`), wheel platform tags)
    that scripts/release.sh builds."""
    listed = re.search(r"^linux_platforms=\((.*?)\)", text, re.M | re.S)
    linux = dict(entry.split(":", 1) for entry in listed.group(1).split()) if listed else {}
    windows = re.findall(r"^build ([a-z0-9-]+) ", text, re.M) + re.findall(r"cmake --preset ([a-z0-9-]+)\b", text)
    wheels = re.findall(r"^wheel ([A-Za-z0-9_.]+) ", text, re.M)
    return linux, set(windows), set(wheels)


def compare(what, on_page, want, has, has_not):
    """One line for each name that `want` and the page's `what` do not share;
    `has` and `has_not` say where `want` comes from ("which ... builds")."""
    problems = []
    for name in sorted(want - on_page):
        problems.append("%s: %s lack %s, %s" % (PAGE, what, name, has))
    for name in sorted(on_page - want):
        problems.append("%s: %s name %s, %s" % (PAGE, what, name, has_not))
    return problems


def counts_in_words(text, noun, count):
    """Each `the <number word> <noun>` of the text whose number is not
    `count` ("the three wheels"; "a check of two wheels" counts something else)."""
    problems = []
    for match in re.finditer(r"\bthe (%s) %s\b" % ("|".join(NUMBERS), noun), text, re.I):
        if NUMBERS[match.group(1).lower()] != count:
            line = text.count("\n", 0, match.start()) + 1
            problems.append("%s:%d: \"%s\", but there are %d" % (PAGE, line, match.group(0), count))
    return problems


def check(source_dir):
    def read(*path):
        with open(os.path.join(source_dir, *path), encoding="utf-8") as f:
            return f.read()

    page = read(PAGE)
    presets = preset_platforms(json.loads(read("CMakePresets.json")))
    linux, windows, wheels = release_script(read("scripts", "release.sh"))
    built, architectures = set(linux) | windows, set(linux.values())
    if not linux or not windows or not wheels:
        return ["scripts/release.sh: no linux_platforms list, Windows build or wheel line found"]

    platform_rows = table_rows(page, "Platforms and cross targets")
    on_page = {match for row in platform_rows if len(row) > 1 for match in re.findall(r"`([^`]+)`", row[1])}
    release_rows = " ".join(" | ".join(row) for row in table_rows(page, "Release files"))
    archives = set(re.findall(r"`tovrak3_math-[0-9.]+-Linux-([a-z0-9]+)\.tar\.gz`", release_rows))
    page_wheels = set(re.findall(r"`tovrak3_math-[0-9.]+-py3-none-([A-Za-z0-9_.]+)\.whl`", release_rows))
    if not on_page or not archives or not page_wheels:
        return ["%s: no platform table with presets, or no .tar.gz and wheels in the release-file table" % PAGE]

    problems = compare("the platform table's presets", on_page, presets,
                       "a platform preset of CMakePresets.json", "which is no platform preset of CMakePresets.json")
    problems += compare("the platform table's presets", on_page, built,
                        "which scripts/release.sh builds", "which scripts/release.sh does not build")
    problems += compare("the release-file table's .tar.gz files", archives, architectures,
                        "an architecture of scripts/release.sh's linux_platforms",
                        "which is not in scripts/release.sh's linux_platforms")
    problems += compare("the release-file table's wheels", page_wheels, wheels,
                        "which scripts/release.sh makes", "which scripts/release.sh does not make")
    problems += counts_in_words(page, "wheels", len(wheels))
    # The build machine's Linux (release) and the others, cross-built or -m32.
    problems += counts_in_words(page, "Linux targets", len(linux))
    problems += counts_in_words(page, "other Linux targets", len(set(linux) - {"release"}))

    ci_stages = set(re.findall(r"^\s*stage(?:_background)? ([a-z0-9-]+) ", read(".ci", "run"), re.M))
    page_stages = {name.strip() for row in table_rows(page, "CI") if row for name in row[0].split(",")}
    problems += compare("the CI table's stages", page_stages, ci_stages,
                        "a stage of .ci/run", "which is no stage of .ci/run")
    return problems


def main(argv):
    source_dir = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    problems = check(source_dir)
    for problem in problems:
        print("FAIL: " + problem, file=sys.stderr)
    if problems:
        return 1
    print("%s: its platforms, Linux archives and wheels are the presets' and release.sh's" % PAGE)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
