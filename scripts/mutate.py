#!/usr/bin/env python3
"""Break the library's code on purpose, one small change at a time, and report
the changes that no test notices.

A developer's tool, not a CI gate. For each chosen source file it flips one
operator, constant or condition at a time (a < b to a <= b, + to -, && to ||,
1.000000001 to 1.0000000011, if (c) to if (!(c)), ...), rebuilds only what the
change touches in its own build directory, and runs the fast C++ test programs
(the exports, the internal stages and the robustness tests; no Python,
package or cross tests). A change the compiler turns into the same object
code, or that does not compile, is reported apart and not tested.

    nice -n 10 scripts/mutate.py src/decimal/significant_digits.cpp --minutes 20
    scripts/mutate.py src/translate/translate_results.cpp --lines 120-144 --list
    scripts/mutate.py --changed-since v1.0     # the lines of src/ changed since v1.0

With --changed-since REV it changes exactly the lines of src/ that differ
from REV in the working tree (committed or not), and nothing else.

Survivors are printed with their line and the changed text. The source file
is restored after every change, also on Ctrl-C.
"""

import argparse
import hashlib
import pathlib
import re
import signal
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
TEST_PROGRAMS = ["library_tests", "stage_tests", "robustness_tests"]

# Binary operators as clang-format writes them: with a space on each side,
# which tells them from pointers, references, templates and unary signs.
OPERATOR_SWAPS = {
    "<": ["<=", ">"],
    "<=": ["<", ">"],
    ">": [">=", "<"],
    ">=": [">", "<"],
    "==": ["!="],
    "!=": ["=="],
    "&&": ["||"],
    "||": ["&&"],
    "+": ["-"],
    "-": ["+"],
    "*": ["/"],
    "/": ["*"],
    "%": ["/"],
    "+=": ["-="],
    "-=": ["+="],
    "&": ["|"],
    "|": ["&"],
    ">>": ["<<"],
    "<<": [">>"],
}
OPERATOR = re.compile(r"(?<= )(<<|>>|<=|>=|==|!=|&&|\|\||\+=|-=|[<>+\-*/%&|])(?= )")
NUMBER = re.compile(
    r"(?<![\w.])(0x[0-9a-fA-F]*\.?[0-9a-fA-F]*p[+-]?\d+|0x[0-9a-fA-F]+|\d+\.\d*(?:e[+-]?\d+)?|\d+e[+-]?\d+|\d+)"
    r"([uUlLfF]*)(?![\w.])")
KEYWORD_CONDITION = re.compile(r"\b(if|while) \(")
BOOLEAN = re.compile(r"\b(true|false)\b")
# A logical not, or a unary minus directly before a name or a bracket.
UNARY = re.compile(r"(?<![\w)\]])(!|-)(?=[\w(])(?!=)")


def code_part(line):
    """The line without its comment and with string and character literals
    blanked, so that nothing inside them is changed."""
    blanked = re.sub(r'"(?:\\.|[^"\\])*"', lambda m: '"' + " " * (len(m.group()) - 2) + '"', line)
    blanked = re.sub(r"'(?:\\.|[^'\\])*'", lambda m: "'" + " " * (len(m.group()) - 2) + "'", blanked)
    cut = blanked.find("//")
    return blanked if cut < 0 else blanked[:cut]


def changed_numbers(text):
    """Nearby values for a literal: integers one up and one down (1 to 0 and
    2, 0 to 1), decimals with one more digit, exponents one up. One down
    matters for limits and divisors: 100000000 made 99999999."""
    if text.startswith("0x") and "p" in text:
        mantissa, exponent = text.split("p")
        return [f"{mantissa}p{int(exponent) + 1:+d}"]
    if text.startswith("0x"):
        value = int(text, 16)
        return [hex(value + 1)] + ([hex(value - 1)] if value > 0 else [])
    if "e" in text:
        mantissa, exponent = text.split("e")
        if "." in mantissa:
            return [f"{mantissa}1e{exponent}"]
        return [f"{mantissa}e{int(exponent) + 1}"]
    if "." in text:
        return [text + "1" if not text.endswith(".") else text + "5"]
    value = int(text)
    return [str(value + 1)] + ([str(value - 1)] if value > 0 else [])


def matching_paren(code, start):
    depth = 0
    for i in range(start, len(code)):
        if code[i] == "(":
            depth += 1
        elif code[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    return -1


def mutants_of_line(line):
    """Every (column, old text, new text) for one line of code."""
    code = code_part(line)
    stripped = code.strip()
    if not stripped or stripped.startswith("#") or stripped.startswith("static_assert"):
        return []
    # Lines that hold only table data (constants and commas) stay: each
    # entry is checked by its own table test, and there are hundreds.
    if re.fullmatch(r"[\s{},]*(0x[0-9a-fA-F.p+\-]+|[\d.e+\-]+)[\s,}]*;?", code.strip() + " ") and "," in code:
        return []
    found = []
    for match in OPERATOR.finditer(code):
        for replacement in OPERATOR_SWAPS[match.group(1)]:
            found.append((match.start(), match.group(1), replacement))
    for match in NUMBER.finditer(code):
        # Array sizes, shift widths and the like are numbers too; a change
        # there usually fails to compile and is reported as such.
        for replacement in changed_numbers(match.group(1)):
            found.append((match.start(1), match.group(1), replacement))
    for match in BOOLEAN.finditer(code):
        found.append((match.start(), match.group(1), "false" if match.group(1) == "true" else "true"))
    for match in UNARY.finditer(code):
        found.append((match.start(), match.group(1), ""))
    for match in KEYWORD_CONDITION.finditer(code):
        open_paren = match.end() - 1
        close_paren = matching_paren(code, open_paren)
        if close_paren > 0:
            condition = line[open_paren + 1:close_paren]
            found.append((open_paren + 1, condition, f"!({condition})"))
    return found


def all_mutants(lines, chosen):
    """Every mutant of the lines whose numbers are in `chosen` (all when None)."""
    result = []
    for number, line in enumerate(lines, start=1):
        if chosen is not None and number not in chosen:
            continue
        for column, old, new in mutants_of_line(line):
            mutated = line[:column] + new + line[column + len(old):]
            result.append((number, column, old, new, mutated))
    return result


def changed_lines(revision):
    """{source path: set of line numbers} of the files under src/ whose lines
    differ from `revision` in the working tree: the lines added or changed,
    as `git diff` numbers them in the file as it is now, and every line of a
    file git does not track yet. Deleted lines leave nothing to change;
    removed files are left out."""
    result = subprocess.run(["git", "diff", "--unified=0", "--no-color", "--no-ext-diff", revision, "--", "src/"],
                            cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=False)
    if result.returncode != 0:
        sys.exit(f"mutate: git diff {revision}: {result.stderr.strip() or 'failed'}")
    changed = {}
    path = None
    for line in result.stdout.splitlines():
        if line.startswith("+++ "):
            path = None if line == "+++ /dev/null" else ROOT / line[len("+++ b/"):]
        elif line.startswith("@@ ") and path is not None:
            hunk = re.match(r"@@ -\S+ \+(\d+)(?:,(\d+))? @@", line)
            first, count = int(hunk.group(1)), int(hunk.group(2) if hunk.group(2) is not None else 1)
            changed.setdefault(path, set()).update(range(first, first + count))
    # Files git does not track yet are new since any revision: every line.
    untracked = subprocess.run(["git", "ls-files", "--others", "--exclude-standard", "--", "src/"], cwd=ROOT,
                               stdout=subprocess.PIPE, text=True, check=True).stdout.splitlines()
    for name in untracked:
        path = ROOT / name
        changed[path] = set(range(1, len(path.read_text().split("\n")) + 1))
    return {path: lines for path, lines in changed.items() if lines and path.suffix in (".cpp", ".h", ".inc")}


def run(command, timeout=None):
    return subprocess.run(command, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout,
                          check=False).returncode


def configure(build):
    if (build / "CMakeCache.txt").exists():
        return
    # No link-time optimisation (that would relink everything for each change);
    # -O1 compiles fast and still optimises away what is dead.
    code = run(["cmake", "-S", ".", "-B", str(build), "-DCMAKE_BUILD_TYPE=", "-DCMAKE_CXX_FLAGS=-O1",
                "-DTOVRAK3_MATH_BUILD_TESTS=ON"])
    if code != 0:
        sys.exit("mutate: could not configure " + str(build))


def build_tests(build, jobs):
    return run(["cmake", "--build", str(build), "-j", str(jobs), "--target", *TEST_PROGRAMS]) == 0


def object_digest(build, source):
    objects = list(build.glob(f"src/CMakeFiles/tovrak3_math_objects.dir/**/{source.name}.o"))
    if len(objects) != 1:
        return None
    return hashlib.sha256(objects[0].read_bytes()).hexdigest()


def test_programs(build):
    return [next(build.glob(f"tests/{name}")) for name in TEST_PROGRAMS]


def tests_pass(programs, timeout):
    """True when every program passes; a timeout counts as caught."""
    for program in programs:
        try:
            if run([str(program), "--gtest_fail_fast", "--gtest_brief=1"], timeout=timeout) != 0:
                return False
        except subprocess.TimeoutExpired:
            return False
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("sources", nargs="*", type=pathlib.Path, help="source files to change, one at a time")
    parser.add_argument("--changed-since", metavar="REV",
                        help="change exactly the lines of src/ that differ from REV (a commit, tag or branch)")
    parser.add_argument("--minutes", type=float, default=30.0, help="start no change after this (default 30)")
    parser.add_argument("--lines", help="only lines FIRST-LAST of each file")
    parser.add_argument("--build", type=pathlib.Path, default=ROOT / "build" / "mutate")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--list", action="store_true", help="list the changes and stop")
    args = parser.parse_args()
    if args.changed_since and (args.sources or args.lines):
        sys.exit("mutate: --changed-since chooses the files and lines itself; give no files and no --lines")
    if not args.changed_since and not args.sources:
        sys.exit("mutate: name the source files to change, or give --changed-since REV")
    chosen = None
    if args.lines:
        first, last = (int(part) for part in args.lines.split("-"))
        chosen = set(range(first, last + 1))

    if args.changed_since:
        selection = sorted(changed_lines(args.changed_since).items())
        if not selection:
            print(f"mutate: no line of src/ differs from {args.changed_since}")
            return 0
    else:
        selection = [((pathlib.Path.cwd() / source).resolve(), chosen) for source in args.sources]
    work = []
    for path, lines_chosen in selection:
        if not path.is_file():
            sys.exit(f"mutate: no such file: {path}")
        lines = path.read_text().split("\n")
        work.append((path, lines, all_mutants(lines, lines_chosen)))
    if args.list:
        for path, _, mutants in work:
            for number, _, old, new, mutated in mutants:
                print(f"{path.relative_to(ROOT)}:{number}: {old!r} -> {new!r}: {mutated.strip()}")
        return 0

    args.build = args.build.resolve()
    configure(args.build)
    if not build_tests(args.build, args.jobs):
        sys.exit("mutate: the unchanged code does not build")
    programs = test_programs(args.build)
    started = time.monotonic()
    if not tests_pass(programs, timeout=600):
        sys.exit("mutate: the tests fail on the unchanged code")
    baseline_seconds = time.monotonic() - started
    timeout = max(30.0, 5 * baseline_seconds)
    deadline = time.monotonic() + args.minutes * 60

    survivors = []
    counts = {"caught": 0, "survived": 0, "same object code": 0, "does not compile": 0, "not tried": 0}
    current = {}

    def restore(*_):
        for path, text in current.items():
            path.write_text(text)
        sys.exit("mutate: interrupted, sources restored")

    signal.signal(signal.SIGINT, restore)
    signal.signal(signal.SIGTERM, restore)
    for path, lines, mutants in work:
        original = "\n".join(lines)
        original_digest = object_digest(args.build, path)
        relative = path.relative_to(ROOT)
        for index, (number, column, old, new, mutated) in enumerate(mutants):
            if time.monotonic() > deadline:
                counts["not tried"] += len(mutants) - index
                break
            changed = list(lines)
            changed[number - 1] = mutated
            current[path] = original
            try:
                path.write_text("\n".join(changed))
                if not build_tests(args.build, args.jobs):
                    outcome = "does not compile"
                elif original_digest is not None and object_digest(args.build, path) == original_digest:
                    outcome = "same object code"
                elif tests_pass(programs, timeout):
                    outcome = "survived"
                    survivors.append(f"{relative}:{number}:{column + 1}: {old!r} -> {new!r}: {mutated.strip()}")
                else:
                    outcome = "caught"
            finally:
                path.write_text(original)
                current.pop(path, None)
            counts[outcome] += 1
            print(f"{relative}:{number}: {outcome}: {old!r} -> {new!r}", flush=True)
        build_tests(args.build, args.jobs)  # back to the unchanged code

    print("\nsurvivors:")
    for line in survivors:
        print("  " + line)
    print("\n" + ", ".join(f"{count} {name}" for name, count in counts.items()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
