#!/usr/bin/env python3
"""The qualify command as a station runs it: a right library passes, a wrong
one fails with its mismatches named, files it cannot judge give exit 2 and
one line, and the HTML report is a self-contained page naming what the text
names.

    check_qualify.py PROGRAM LIBRARY WRONG_LIBRARY MISSING_EXPORT_LIBRARY TABLE
"""
import hashlib
import html.parser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PROGRAM, LIBRARY, WRONG, MISSING, TABLE = sys.argv[1:6]
FUNCTIONS = ["tovrak3Math_translateResults", "tovrak3Math_translateResultsFloat",
             "tovrak3Math_povCheckValueAbs", "tovrak3Math_povCheckValueProc"]
KINDS = ["translate", "translateFloat", "abs", "proc"]


def qualify(*arguments, env=None):
    environment = dict(os.environ)
    environment.pop("TOVRAK3_MATH_LIBRARY", None)
    environment.update(env or {})
    return subprocess.run([PROGRAM, "qualify", *arguments], capture_output=True, text=True, env=environment)


def table_cases():
    """(line number, fields) of every case line of the table."""
    cases = []
    with open(TABLE, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            if line.strip() and not line.startswith("#"):
                cases.append((number, line.split()))
    return cases


def counts(output):
    """{function: (cases, mismatches)} of each run's table, in order."""
    found = re.findall(r"^  (tovrak3Math_\w+) +(\d+) +(\d+)$", output, re.M)
    return [(name, int(cases), int(mismatches)) for name, cases, mismatches in found]


def write_table(folder, name, content):
    """A table of `content` with the count and digest lines it proves itself with."""
    counts = {kind: 0 for kind in KINDS}
    for line in content.splitlines():
        if line and not line.startswith("#"):
            counts[line.split()[0]] += 1
    content += "# cases: %s\n" % " ".join("%s %d" % (kind, counts[kind]) for kind in KINDS)
    content += "# sha256: %s\n" % hashlib.sha256(content.encode()).hexdigest()
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)
    return path


def table_version():
    with open(TABLE, encoding="utf-8") as f:
        return f.readline().split(": ")[1].strip()


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class Page(html.parser.HTMLParser):
    """Collects a page's text, tags and attributes, and checks that every
    opened element is closed in order."""
    VOID = {"meta", "br", "hr", "img", "link", "input"}

    def __init__(self):
        super().__init__()
        self.open = []
        self.tags = []
        self.attributes = []
        self.text = []

    def handle_starttag(self, tag, attrs):
        self.tags.append(tag)
        self.attributes.extend(attrs)
        if tag not in self.VOID:
            self.open.append(tag)

    def handle_endtag(self, tag):
        assert self.open and self.open[-1] == tag, "</%s> closes %s" % (tag, self.open[-1:] or "nothing")
        self.open.pop()

    def handle_data(self, data):
        self.text.append(data)


class GoodLibrary(unittest.TestCase):
    def test_every_case_matches_and_the_files_are_named(self):
        result = qualify(LIBRARY, "--table", TABLE)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stderr, "")
        out = result.stdout
        self.assertIn("Library file   " + os.path.realpath(LIBRARY) + "\n", out)
        self.assertIn("  size         %d bytes\n" % os.path.getsize(LIBRARY), out)
        self.assertIn(sha256_of(LIBRARY), out)
        self.assertIn(sha256_of(TABLE), out)
        self.assertRegex(out, r"CRC-32       [0-9A-F]{8}, verifies\n")
        self.assertIn("  version      %s\n" % table_version(), out)
        self.assertIn("  released     yes, the table this program was released with\n", out)
        per_kind = [sum(1 for _, fields in table_cases() if fields[0] == kind) for kind in KINDS]
        runs = counts(out)
        self.assertTrue(runs and len(runs) % 4 == 0)
        for i, (name, cases, mismatches) in enumerate(runs):
            self.assertEqual((name, cases, mismatches), (FUNCTIONS[i % 4], per_kind[i % 4], 0))
        self.assertTrue(out.endswith("PASS: all %d cases match%s\n"
                                     % (sum(per_kind), ", in each of 2 runs" if len(runs) == 8 else "")), out)

    def test_the_build_trees_table_and_the_library_the_variable_names(self):
        result = qualify(env={"TOVRAK3_MATH_LIBRARY": LIBRARY})
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("Library file   " + os.path.realpath(LIBRARY) + "\n", result.stdout)
        build_share = os.path.join(os.path.dirname(os.path.dirname(os.path.realpath(PROGRAM))), "share")
        self.assertIn("Case table     " + os.path.join(build_share, "tovrak3-math", "shared_cases.txt") + "\n",
                      result.stdout)

    def test_the_package_layout_library_and_table_found_from_bin(self):
        with tempfile.TemporaryDirectory() as work:
            package = os.path.realpath(work)
            for folder in ("bin", "lib", "share/tovrak3-math"):
                os.makedirs(os.path.join(package, folder))
            shutil.copy(PROGRAM, os.path.join(package, "bin"))
            shutil.copy(LIBRARY, os.path.join(package, "lib", "libtovrak3_math.so.1"))
            shutil.copy(TABLE, os.path.join(package, "share", "tovrak3-math"))
            program = os.path.join(package, "bin", os.path.basename(PROGRAM))
            result = subprocess.run([program, "qualify"], capture_output=True, text=True,
                                    env={k: v for k, v in os.environ.items() if k != "TOVRAK3_MATH_LIBRARY"})
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("Library file   %s/lib/libtovrak3_math.so.1\n" % package, result.stdout)
        self.assertIn("Case table     %s/share/tovrak3-math/shared_cases.txt\n" % package, result.stdout)

    def test_another_whole_table_runs_and_is_named_not_the_released_one(self):
        with open(TABLE, encoding="utf-8") as f:
            lines = f.readlines()
        with tempfile.TemporaryDirectory() as work:
            # Every tenth case of the published table, as a table of its own.
            smaller = write_table(work, "smaller.txt", "".join(
                line for number, line in enumerate(lines[:-2]) if line.startswith("#") or number % 10 == 0))
            result = qualify(LIBRARY, "--table", smaller)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("  released     no; this program was released with table version %s, SHA-256 %s\n"
                      % (table_version(), sha256_of(TABLE)), result.stdout)

    def test_a_changed_identification_text_is_reported_and_the_cases_still_run(self):
        with tempfile.TemporaryDirectory() as work:
            copy = os.path.join(work, os.path.basename(LIBRARY))
            with open(LIBRARY, "rb") as f:
                data = bytearray(f.read())
            digits = data.find(b"CRC32=") + 6
            carried = data[digits:digits + 8].decode()
            data[digits] = ord("1" if carried[0] != "1" else "2")
            with open(copy, "wb") as f:
                f.write(data)
            result = qualify(copy, "--table", TABLE)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("CRC-32       does not verify: carries CRC32=%s, the file's CRC-32 is %s\n"
                      % (data[digits:digits + 8].decode(), carried), result.stdout)


class WrongLibrary(unittest.TestCase):
    def test_exit_1_with_the_differing_cases_named(self):
        result = qualify(WRONG, "--table", TABLE)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        out = result.stdout
        # The fixture changes the binary64 translation of code 0x3FFF only.
        wrong_lines = [number for number, fields in table_cases()
                       if fields[0] == "translate" and int(fields[2], 16) & 0x3FFF == 0x3FFF]
        self.assertGreater(len(wrong_lines), 10)
        name, cases, mismatches = counts(out)[0]
        self.assertEqual((name, mismatches), (FUNCTIONS[0], len(wrong_lines)))
        # ... and leaves the rounding mode changed after binary32 ones of it:
        # right results, changed modes.
        float_lines = [number for number, fields in table_cases()
                       if fields[0] == "translateFloat" and int(fields[2], 16) & 0x3FFF == 0x3FFF]
        float_cases = sum(1 for _, fields in table_cases() if fields[0] == "translateFloat")
        self.assertEqual(counts(out)[1], (FUNCTIONS[1], float_cases, len(float_lines)))
        self.assertRegex(out, r"table line %d: fullScale [0-9a-f]{8} .*\n      expected (result [0-9a-f]{8} \S+)\n"
                              r"      got      \1; and the call changed the floating-point modes \(x87 037f to 0f7f, "
                              r"MXCSR [0-9a-f]{8} to [0-9a-f]{8}\)\n" % float_lines[0])
        self.assertEqual([m for _, _, m in counts(out)[2:4]], [0, 0])
        self.assertIn("First 10 mismatches of tovrak3Math_translateResults:\n", out)
        shown = [int(n) for n in re.findall(r"^    table line (\d+): fullScale [0-9a-f]{16} ", out, re.M)]
        per_run = len(counts(out)) // 4
        self.assertEqual(shown, wrong_lines[:10] * per_run)
        # Expected and got differ in the last bit of the result.
        expected = re.findall(r"^      expected result ([0-9a-f]{16}) ", out, re.M)
        got = re.findall(r"^      got      result ([0-9a-f]{16}) ", out, re.M)
        self.assertEqual(len(expected), 10 * per_run)
        self.assertEqual([int(e, 16) ^ 1 for e in expected], [int(g, 16) for g in got])
        self.assertIn("\nFAIL: %d cases differ" % ((len(wrong_lines) + len(float_lines)) * per_run), out)


class CannotRun(unittest.TestCase):
    def assertOneLine(self, result, *fragments):
        self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "")
        self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
        self.assertTrue(result.stderr.startswith("tovrak3-math: "), result.stderr)
        for fragment in fragments:
            self.assertIn(fragment, result.stderr)

    def test_a_file_that_is_not_a_library(self):
        self.assertOneLine(qualify(TABLE, "--table", TABLE), TABLE)

    def test_a_missing_file(self):
        self.assertOneLine(qualify("/nonexistent/libtovrak3_math.so", "--table", TABLE), "no such file")

    def test_a_missing_export(self):
        self.assertOneLine(qualify(MISSING, "--table", TABLE), MISSING, "tovrak3Math_povCheckValueProc")

    def test_tables_it_cannot_use(self):
        with tempfile.TemporaryDirectory() as work:
            broken = write_table(work, "broken.txt", "# table-version: 3\n"
                                 "translate 3ff0000000000000 0000 bff0000000000000\ntranslate 3ff0 0000\n")
            self.assertOneLine(qualify(LIBRARY, "--table", broken), broken + ":3: not a case line")
            with open(TABLE, encoding="utf-8") as f:
                lines = f.readlines()
            without_abs = write_table(work, "without_abs.txt",
                                      "".join(line for line in lines[:-2] if not line.startswith("abs ")))
            self.assertOneLine(qualify(LIBRARY, "--table", without_abs),
                               without_abs + ": holds no case of abs")
            self.assertOneLine(qualify(LIBRARY, "--table", os.path.join(work, "none.txt")), "no such file")

    def test_a_table_cut_short_or_altered(self):
        with open(TABLE, "rb") as f:
            data = f.read()
        lines = data.splitlines(keepends=True)
        middle = len(data) // 2
        damaged = {
            "first 1000 lines": b"".join(lines[:1000]),
            "all but its last line": b"".join(lines[:-1]),
            "its last byte gone": data[:-1],
            "a byte changed": data[:middle] + bytes([data[middle] ^ 1]) + data[middle + 1:],
            "its digest changed": data[:-2] + (b"0" if data[-2:-1] != b"0" else b"1") + b"\n",
            "empty": b"",
        }
        with tempfile.TemporaryDirectory() as work:
            for name, content in damaged.items():
                with self.subTest(name):
                    path = os.path.join(work, "shared_cases.txt")
                    with open(path, "wb") as f:
                        f.write(content)
                    result = qualify(LIBRARY, "--table", path)
                    self.assertOneLine(result, path + ": ")
                    self.assertRegex(result.stderr, "not a whole case table|altered")

    def test_bad_arguments(self):
        self.assertOneLine(qualify(LIBRARY, "--tabel", TABLE), "unknown option --tabel")
        self.assertOneLine(qualify(LIBRARY, LIBRARY), "one library file at most")
        self.assertOneLine(qualify(LIBRARY, "--report"), "--report needs a file")

    def test_a_report_that_cannot_be_written_leaves_nothing(self):
        with tempfile.TemporaryDirectory() as work:
            self.assertOneLine(qualify(LIBRARY, "--table", TABLE, "--report", work), work, "is a folder")
            missing = os.path.join(work, "no", "report.html")
            self.assertOneLine(qualify(LIBRARY, "--table", TABLE, "--report", missing), missing)
            self.assertEqual(os.listdir(work), [])


class HtmlReport(unittest.TestCase):
    def report(self, library):
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "qualification.html")
            with open(path, "w") as f:
                f.write("an older report")
            result = qualify(library, "--table", TABLE, "--report", path)
            self.assertEqual(os.listdir(work), ["qualification.html"])  # no temporary file left
            with open(path, encoding="utf-8") as f:
                page = f.read()
        page_parser = Page()
        page_parser.feed(page)
        page_parser.close()
        self.assertEqual(page_parser.open, [], "elements left open")
        return result, page, page_parser

    def test_the_page_names_the_crc_the_files_and_the_counts(self):
        result, page, parsed = self.report(LIBRARY)
        self.assertEqual(result.returncode, 0, result.stderr)
        text = " ".join(" ".join(parsed.text).split())
        crc = re.search(r"CRC-32       ([0-9A-F]{8}), verifies", result.stdout).group(1)
        self.assertIn("CRC-32 %s, verifies" % crc, text)
        self.assertIn(sha256_of(LIBRARY), text)
        self.assertIn(sha256_of(TABLE), text)
        self.assertRegex(text, r"Run \d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC")
        for name, cases, mismatches in counts(result.stdout):
            self.assertIn("%s %d %d" % (name, cases, mismatches), text)
        self.assertIn("PASS: all", text)
        # Self-contained: no scripts, nothing fetched or linked from elsewhere.
        self.assertNotIn("script", parsed.tags)
        self.assertEqual([a for a in parsed.attributes if a[0] in ("href", "src") or a[0].startswith("on")], [])
        self.assertNotIn("url(", page)
        self.assertIn("@media print", page)

    def test_a_path_with_markup_characters_stays_text(self):
        with tempfile.TemporaryDirectory() as work:
            folder = os.path.join(work, 'a<b>&"c')
            os.mkdir(folder)
            copy = os.path.join(folder, os.path.basename(LIBRARY))
            shutil.copy(LIBRARY, copy)
            result, page, parsed = self.report(copy)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(parsed.tags.count("b"), 0)
        self.assertIn(os.path.realpath(copy), " ".join(parsed.text))

    def test_the_page_names_the_mismatches(self):
        result, page, parsed = self.report(WRONG)
        self.assertEqual(result.returncode, 1, result.stderr)
        text = " ".join(" ".join(parsed.text).split())
        self.assertIn("First 10 mismatches of tovrak3Math_translateResults:", text)
        self.assertIn("FAIL:", text)
        first = re.search(r"^    table line (\d+): (.*)$", result.stdout, re.M)
        self.assertIn(first.group(2).replace("&", "&amp;"), page)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
