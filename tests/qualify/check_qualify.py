#!/usr/bin/env python3
"""The qualify command as a station runs it: a right library passes, a wrong
one fails with its mismatches named, files it cannot judge give exit 2 and
one line, and the HTML report is a self-contained page naming what the text
names.

    check_qualify.py PROGRAM LIBRARY WRONG_LIBRARY MISSING_EXPORT_LIBRARY TABLE
"""
import hashlib
import html.parser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PROGRAM, LIBRARY, WRONG, MISSING, TABLE = sys.argv[1:6]
PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "qualification.md")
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


def documented_fields():
    """{field: type} of the record's fields as the qualification page's table
    documents them ("`library.sha256` | text | ...")."""
    with open(PAGE, encoding="utf-8") as f:
        rows = re.findall(r"^\| `([\w.\[\]]+)` \| ([a-z ]+) \|", f.read(), re.M)
    return dict(rows)


def record_fields(value, prefix=""):
    """{field: type} of a record, in the page's notation: objects' members
    as "a.b", lists' items as "a[].b"."""
    fields = {}
    if isinstance(value, dict):
        if prefix:
            fields[prefix] = "object"
        for key, member in value.items():
            fields.update(record_fields(member, prefix + "." + key if prefix else key))
    elif isinstance(value, list):
        fields[prefix] = "list"
        for item in value:
            fields.update(record_fields(item, prefix + "[]"))
    else:
        fields[prefix] = {str: "text", bool: "true or false", int: "integer", type(None): "null"}[type(value)]
    return fields


def fits(actual, documented):
    return actual == documented or (actual in ("text", "object", "null") and documented in (
        actual + " or null", "text or null" if actual == "null" else "", "object or null" if actual == "null" else ""))


def run_with_record(work, library, *arguments, name="record.json", table=TABLE):
    path = os.path.join(work, name)
    result = qualify(library, "--table", table, "--record", path, *arguments)
    with open(path, encoding="utf-8") as f:
        return result, json.load(f)


def sums_file(folder, entries):
    """A SHA256SUMS as the release writes it: "DIGEST  FOLDER/NAME"."""
    path = os.path.join(folder, "SHA256SUMS")
    with open(path, "w") as f:
        for name, file in entries:
            f.write("%s  %s\n" % (sha256_of(file), name))
    return path


class Record(unittest.TestCase):
    def test_the_record_of_a_passing_run_holds_the_documented_fields_and_agrees_with_the_page(self):
        documented = documented_fields()
        self.assertIn("library.sha256", documented)
        with tempfile.TemporaryDirectory() as work:
            page_path = os.path.join(work, "qualification.html")
            sums = sums_file(work, [("linux-x64/" + os.path.basename(LIBRARY), LIBRARY),
                                    ("shared_cases.txt", TABLE)])
            result, record = run_with_record(work, LIBRARY, "--report", page_path, "--station", "Line 3",
                                             "--operator", "J. Doe", "--sums", sums)
            self.assertEqual(sorted(os.listdir(work)), ["SHA256SUMS", "qualification.html", "record.json"])
            with open(page_path, encoding="utf-8") as f:
                parsed = Page()
                parsed.feed(f.read())
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        fields = record_fields(record)
        for field, kind in fields.items():
            self.assertIn(field, documented, "the record's %s is not documented" % field)
            self.assertTrue(fits(kind, documented[field]), "%s: %s, documented %s" % (field, kind, documented[field]))
        missing = [f for f in documented if f not in fields and "first_mismatches[]" not in f]
        self.assertEqual(missing, [], "documented but not in the record")
        self.assertEqual((record["format"], record["format_version"]), ("tovrak3-math qualification record", 1))
        self.assertEqual((record["station"], record["operator"]), ("Line 3", "J. Doe"))
        self.assertEqual((record["library"]["path"], record["library"]["size"], record["library"]["sha256"]),
                         (os.path.realpath(LIBRARY), os.path.getsize(LIBRARY), sha256_of(LIBRARY)))
        self.assertEqual((record["table"]["sha256"], str(record["table"]["version"]), record["table"]["released"]),
                         (sha256_of(TABLE), table_version(), True))
        self.assertEqual(record["program"]["sha256"], sha256_of(os.path.realpath(PROGRAM)))
        self.assertEqual([record["sums"]["library"]["outcome"], record["sums"]["table"]["outcome"]],
                         ["matches", "matches"])
        self.assertEqual((record["result"], record["exit_status"], record["mismatches"]), ("PASS", 0, 0))
        self.assertRegex(record["c_library"], r"^glibc \d+\.\d+")
        # The page and the record name the same things.
        text = " ".join(" ".join(parsed.text).split())
        run = record["runs"][0]
        for shown in [record["program"]["sha256"], record["library"]["sha256"], record["table"]["sha256"],
                      record["c_library"], record["processor_model"], record["acceptance"], record["verdict"],
                      record["time_utc"].replace("T", " ").replace("Z", " UTC"), "Station Line 3",
                      "Operator J. Doe", "Performed by J. Doe"] + [
                          "%s %d %d" % (f["name"], f["cases"], f["mismatches"]) for f in run["functions"]]:
            self.assertIn(shown, text)
        # And the text report the record's counts.
        self.assertEqual([(f["name"], f["cases"], f["mismatches"]) for r in record["runs"] for f in r["functions"]],
                         counts(result.stdout))

    def test_the_record_of_a_failing_run_names_its_mismatches(self):
        documented = documented_fields()
        with tempfile.TemporaryDirectory() as work:
            result, record = run_with_record(work, WRONG)
        self.assertEqual((result.returncode, record["exit_status"], record["result"]), (1, 1, "FAIL"))
        for field, kind in record_fields(record).items():
            self.assertTrue(fits(kind, documented.get(field)), "%s: %s, documented %s" % (field, kind, documented.get(field)))
        first = record["runs"][0]["functions"][0]["first_mismatches"][0]
        self.assertIn("    table line %d: %s\n      expected %s\n      got      %s\n"
                      % (first["table_line"], first["inputs"], first["expected"], first["got"]), result.stdout)
        self.assertEqual((record["station"], record["operator"], record["sums"]), (None, None, None))

    def test_a_record_is_replaced_whole_and_an_output_it_cannot_write_leaves_neither(self):
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "record.json")
            with open(path, "w") as f:
                f.write("an older record")
            result = qualify(LIBRARY, "--table", TABLE, "--record", path)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(os.listdir(work), ["record.json"])
            with open(path) as f:
                self.assertEqual(json.load(f)["result"], "PASS")
            page = os.path.join(work, "page.html")
            result = qualify(LIBRARY, "--table", TABLE, "--record", os.path.join(work, "no", "r.json"), "--report", page)
            self.assertEqual(result.returncode, 2)
            self.assertEqual(os.listdir(work), ["record.json"])
            result = qualify(LIBRARY, "--table", TABLE, "--record", path, "--report", path)
            self.assertEqual((result.returncode, result.stderr.count("\n")), (2, 1))


class StationAndOperator(unittest.TestCase):
    def test_names_are_one_line_of_limited_length_and_stay_text_in_the_page(self):
        for option in ("--station", "--operator"):
            for bad, fragment in (("two\nlines", "one line"), ("", "1 to 100"), ("x" * 101, "1 to 100"),
                                  ("tab\there", "one line")):
                with self.subTest(option=option, name=bad):
                    result = qualify(LIBRARY, "--table", TABLE, option, bad)
                    self.assertEqual((result.returncode, result.stdout, result.stderr.count("\n")), (2, "", 1))
                    self.assertIn(fragment, result.stderr)
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "page.html")
            result = qualify(LIBRARY, "--table", TABLE, "--report", path, "--station", 'Line <b>3</b> & "4"',
                             "--operator", "x" * 100)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(path, encoding="utf-8") as f:
                parsed = Page()
                parsed.feed(f.read())
        self.assertNotIn("b", parsed.tags)
        self.assertIn('Line <b>3</b> & "4"', " ".join(parsed.text))
        self.assertIn("Station        Line <b>3</b> & \"4\"\n", result.stdout)


class ReleaseSums(unittest.TestCase):
    def test_both_files_match_the_releases_list(self):
        with tempfile.TemporaryDirectory() as work:
            sums = sums_file(work, [("linux-arm64/" + os.path.basename(LIBRARY), TABLE),  # another processor's
                                    ("linux-x64/" + os.path.basename(LIBRARY), LIBRARY),
                                    ("shared_cases.txt", TABLE)])
            result = qualify(LIBRARY, "--table", TABLE, "--sums", sums)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout.count("  release      matches SHA256SUMS\n"), 2, result.stdout)

    def test_a_library_with_one_byte_changed_differs_and_fails_though_every_case_matches(self):
        with tempfile.TemporaryDirectory() as work:
            copy = os.path.join(work, os.path.basename(LIBRARY))
            with open(LIBRARY, "rb") as f:
                data = bytearray(f.read())
            data[-1] ^= 1  # past the code: every case still matches
            with open(copy, "wb") as f:
                f.write(data)
            sums = sums_file(work, [("linux-x64/" + os.path.basename(LIBRARY), LIBRARY)])
            result, record = run_with_record(work, copy, "--sums", sums)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("  release      DIFFERS from SHA256SUMS, which lists %s\n" % sha256_of(LIBRARY), result.stdout)
        self.assertIn("  release      not listed in SHA256SUMS\n", result.stdout)  # the table: reported, not failed
        self.assertRegex(result.stdout, r"\nFAIL: all \d+ cases match; the library file differs from the release's "
                                        r"SHA256SUMS\n$")
        self.assertEqual((record["sums"]["library"], record["sums"]["table"], record["exit_status"]),
                         ({"outcome": "differs", "listed_sha256": sha256_of(LIBRARY)},
                          {"outcome": "absent", "listed_sha256": None}, 1))

    def test_a_list_that_is_not_one(self):
        with tempfile.TemporaryDirectory() as work:
            sums = os.path.join(work, "SHA256SUMS")
            with open(sums, "w") as f:
                f.write("%s  shared_cases.txt\nnot a digest  lib.so\n" % sha256_of(TABLE))
            result = qualify(LIBRARY, "--table", TABLE, "--sums", sums)
        self.assertEqual((result.returncode, result.stdout), (2, ""))
        self.assertIn(sums + ":2: not a line of sha256sum", result.stderr)


class Recheck(unittest.TestCase):
    def installation(self, work):
        """A library and a table qualified in `work`: their paths, the
        record's and the time it names."""
        library = os.path.join(work, os.path.basename(LIBRARY))
        table = os.path.join(work, "shared_cases.txt")
        shutil.copy(LIBRARY, library)
        shutil.copy(TABLE, table)
        result, record = run_with_record(work, library, table=table)
        self.assertEqual(result.returncode, 0, result.stderr)
        return library, table, os.path.join(work, "record.json"), record["time_utc"]

    def recheck(self, record):
        return subprocess.run([PROGRAM, "qualify", "--recheck", record], capture_output=True, text=True)

    def test_an_untouched_installation_holds(self):
        with tempfile.TemporaryDirectory() as work:
            library, table, record, time = self.installation(work)
            result = self.recheck(record)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            "Library file  %s: still the one qualified %s (SHA-256 %s)" % (library, time, sha256_of(LIBRARY)),
            "Case table    %s: still the one qualified %s (SHA-256 %s)" % (table, time, sha256_of(TABLE))])

    def test_a_replaced_file_is_named(self):
        for replaced in ("library", "table"):
            with self.subTest(replaced), tempfile.TemporaryDirectory() as work:
                library, table, record, _ = self.installation(work)
                target = library if replaced == "library" else table
                with open(target, "ab") as f:
                    f.write(b"\n")
                result = self.recheck(record)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                lines = result.stdout.splitlines()
                self.assertEqual(len(lines), 2)
                changed = lines[0] if replaced == "library" else lines[1]
                kept = lines[1] if replaced == "library" else lines[0]
                self.assertIn(target + ": DIFFERS from the one qualified", changed)
                self.assertIn("SHA-256 now %s, qualified %s" % (sha256_of(target), sha256_of(
                    LIBRARY if replaced == "library" else TABLE)), changed)
                self.assertIn(": still the one qualified", kept)

    def test_a_file_gone_or_a_record_it_cannot_read(self):
        with tempfile.TemporaryDirectory() as work:
            library, table, record, _ = self.installation(work)
            os.remove(library)
            result = self.recheck(record)
            self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
            self.assertIn("Library file  %s: no such file (cannot judge)\n" % library, result.stdout)
            with open(record) as f:
                content = json.load(f)
            for name, text, fragment in (
                    ("not_json.json", "{", "not a qualification record (not JSON)"),
                    ("other.json", json.dumps({"format": "something else"}), "not a qualification record"),
                    ("newer.json", json.dumps(dict(content, format_version=2)), "format version 2"),
                    ("no_table.json", json.dumps({k: v for k, v in content.items() if k != "table"}), '"table"')):
                path = os.path.join(work, name)
                with open(path, "w") as f:
                    f.write(text)
                result = self.recheck(path)
                self.assertEqual((result.returncode, result.stdout, result.stderr.count("\n")), (2, "", 1), name)
                self.assertIn(fragment, result.stderr)


class Summary(unittest.TestCase):
    def test_the_station_with_another_library_is_flagged(self):
        with tempfile.TemporaryDirectory() as work:
            other = os.path.join(work, "other", os.path.basename(LIBRARY))
            os.mkdir(os.path.dirname(other))
            with open(LIBRARY, "rb") as f:
                data = bytearray(f.read())
            data[-1] ^= 1
            with open(other, "wb") as f:
                f.write(data)
            records = []
            for station, library in (("Line 1", LIBRARY), ("Line 2", other), ("Line 3", LIBRARY)):
                result, record = run_with_record(work, library, "--station", station, name=station + ".json")
                self.assertEqual(result.returncode, 0, result.stderr)
                records.append(os.path.join(work, station + ".json"))
            fleet = os.path.join(work, "fleet.html")
            result = subprocess.run([PROGRAM, "qualify", "--summary", *records, "--report", fleet],
                                    capture_output=True, text=True)
            with open(fleet, encoding="utf-8") as f:
                parsed = Page()
                parsed.feed(f.read())
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 4, result.stdout)
        self.assertRegex(lines[0], r"^Line 1  \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ  %s  PASS$" % sha256_of(LIBRARY))
        self.assertTrue(lines[1].startswith("Line 2  "))
        self.assertTrue(lines[1].endswith("  %s  PASS  FLAGGED: library file differs from the majority's"
                                          % hashlib.sha256(data).hexdigest()), lines[1])
        self.assertNotIn("FLAGGED", lines[2])
        self.assertEqual(lines[3], "3 records, 1 flagged")
        self.assertIn("library file differs from the majority's", " ".join(parsed.text))

    def test_no_record_or_one_it_cannot_read(self):
        result = subprocess.run([PROGRAM, "qualify", "--summary"], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stderr.count("\n")), (2, 1))
        result = subprocess.run([PROGRAM, "qualify", "--summary", TABLE], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout, result.stderr.count("\n")), (2, "", 1))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
