"""--jobs: the checks on several threads give what one thread gives, byte
for byte: the output, the summary, the first failure and the exit status."""
import os

import pytest

from conftest import run_program as run

BLOCK = 1 << 18  # what the program reads of a file at a time
JOBS = [2, 3, 8]


def rows(count, start=0, dialect=","):
    """Rows of varied widths, some failing, in the dialect's numbers."""
    lines = []
    for i in range(start, start + count):
        measured = "%d.%03d" % (i % 7, i % 1000)
        if dialect == ";":
            measured = measured.replace(".", ",")
        lines.append(dialect.join(["U%d" % i, measured, "3" if dialect == "," else "3,0", "4"]))
    return "\n".join(lines) + "\n"


def quoted_newline_at(offset, head):
    """The rows after `head` that put a quoted field's line break at byte
    `offset` of the file: a cut at the nearest line break would split it."""
    filler = rows(200000)
    text = head
    for line in filler.splitlines(keepends=True):
        if len(text.encode()) + len(line) + 40 > offset:
            break
        text += line
    before = len(text.encode())
    text += '"' + "n" * (offset - before - 2) + 'e\nbreak, ""q""",1.5,1,1\n'
    assert text.encode()[offset] == ord("\n") and text.encode()[offset - 1] == ord("e")
    return text


HEADER = "name,measured,reference,tolerance\n"
EUROPEAN_HEADER = "name;measured;reference;tolerance\n"

FILES = {
    "empty": ("", []),
    "header only": (HEADER, []),
    "one row": (HEADER + "A,1,1,0\n", []),
    "one row without a line end": (HEADER + "A,1,1,0", []),
    "many blocks": (HEADER + rows(250000), []),
    "quoted fields and line breaks": (HEADER + "".join(
        '"%d, ""q""\nnext line",%d.5,1,0.25\n' % (i, i % 3) for i in range(60000)), []),
    "a quoted line break at the first cut": (quoted_newline_at(BLOCK - 1, HEADER) + rows(70000), []),
    "a quoted line break just past the cut": (quoted_newline_at(BLOCK + 1, HEADER) + rows(70000), []),
    "CRLF and a byte order mark": ("\ufeff" + (HEADER + rows(120000)).replace("\n", "\r\n"), []),
    "blank lines": (HEADER + rows(80000).replace("7\n", "7\n\n\r\n"), []),
    "decimal commas": (EUROPEAN_HEADER + rows(120000, dialect=";"), ["--decimal-comma"]),
    "a bad row early": (HEADER + "A,1,1,0\nB,x,1,0\n" + rows(120000), []),
    "a bad row late": (HEADER + rows(150000) + "Z,1,1\n" + rows(10), []),
    "a bad row in every block": (HEADER + (rows(40000) + "Z,nan,1,0\n") * 4, []),
    "a bad row at the first cut": (quoted_newline_at(BLOCK - 1, HEADER).rsplit("1.5", 1)[0] + "nan,1,1\n" +
                                   rows(70000), []),
    "a quote left open late": (HEADER + rows(100000) + 'Q,"1\n' + rows(100), []),
    "not UTF-8 in a later block": (HEADER + rows(100000) + "B,1,1,0\udcff\n", []),
}


def run_bytes(*argv, **keywords):
    return run(*argv, text=False, **keywords)


@pytest.fixture(scope="module")
def measurement_files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("jobs")
    paths = {}
    for number, (name, (text, flags)) in enumerate(FILES.items()):
        path = folder / ("%02d.csv" % number)
        path.write_bytes(text.encode("utf-8", "surrogateescape"))
        paths[name] = (path, flags)
    return paths


@pytest.mark.parametrize("name", FILES.keys())
def test_jobs_give_the_bytes_one_job_gives(measurement_files, tmp_path, name):
    path, flags = measurement_files[name]
    one = run_bytes("check-abs", path, "-j", "1", *flags)
    assert one.status in (0, 1, 2)
    for jobs in JOBS:
        many = run_bytes("check-abs", path, "-j", str(jobs), *flags)
        assert (many.status, many.err) == (one.status, one.err), jobs
        if one.status != 2:
            assert many.out == one.out, jobs
    # To a file: the same file, or none at all.
    expected = None
    for jobs in [1] + JOBS:
        output = tmp_path / ("j%d.csv" % jobs)
        result = run_bytes("check-abs", path, "-j", str(jobs), "-o", output, *flags)
        assert (result.status, result.err) == (one.status, one.err)
        if one.status == 2:
            assert not output.exists()
        else:
            expected = expected or output.read_bytes()
            assert output.read_bytes() == expected
    assert sorted(os.listdir(tmp_path)) == (["j%d.csv" % jobs for jobs in [1] + JOBS] if one.status != 2 else [])


@pytest.mark.parametrize("name", ["quoted fields and line breaks", "a bad row late", "decimal commas"])
def test_jobs_through_a_pipe(measurement_files, name):
    path, flags = measurement_files[name]
    data = path.read_bytes()
    one = run_bytes("check-percent", "-", "--norm-value", "10", "-j", "1", *flags, input=data)
    for jobs in JOBS:
        many = run_bytes("check-percent", "-", "--norm-value", "10", "-j", str(jobs), *flags, input=data)
        assert (many.status, many.err) == (one.status, one.err), jobs
        if one.status != 2:
            assert many.out == one.out, jobs


@pytest.mark.parametrize("value", ["0", "-1", "x", "", "1.5", "257"])
def test_a_number_of_jobs_that_is_none(tmp_path, value):
    path = tmp_path / "m.csv"
    path.write_text(HEADER + "A,1,1,0\n")
    result = run("check-abs", path, "--jobs", value)
    assert (result.status, result.out) == (2, "")
    assert result.err == "tovrak3-math: argument -j/--jobs: %r is not a number of jobs from 1 to 256\n" % value
