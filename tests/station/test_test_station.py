"""The example test station as a user runs it: its report, its verdicts and
its answers to bad input. ctest gives TEST_STATION and TOVRAK3_MATH_LIBRARY,
and in a cross build TEST_STATION_EMULATOR, the command that runs it."""
import os
import subprocess

import pytest

STATION = [*os.environ.get("TEST_STATION_EMULATOR", "").split(), os.environ["TEST_STATION"]]
LIBRARY = os.environ["TOVRAK3_MATH_LIBRARY"]
QUANTITIES = ["DC offset", "positive peak", "negative peak", "peak-to-peak", "AC RMS"]


def run_station(*arguments):
    return subprocess.run([*STATION, "--library", LIBRARY, *arguments], capture_output=True, text=True)


def report_rows(stdout):
    """The lines between the two rules, each split at the column bars."""
    lines = stdout.splitlines()
    rules = [i for i, line in enumerate(lines) if line and set(line) == {"-"}]
    assert len(rules) == 2, stdout
    return lines[rules[0] - 1], lines[rules[0] + 1:rules[1]]


def write_code_words(path, words):
    path.write_bytes(b"".join(word.to_bytes(2, "little") for word in words))
    return str(path)


def test_runs_with_no_arguments_and_passes():
    # The README's first command: the library found beside the station.
    result = subprocess.run(STATION, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    header, rows = report_rows(result.stdout)
    assert [row[:14].strip() for row in rows] == QUANTITIES
    assert all(row.count("pass") == 2 for row in rows)
    assert "PASSED" in result.stdout and result.stderr == ""


@pytest.mark.parametrize("arguments, returncode", [([], 0), (["--full-scale", "4"], 1)], ids=["passing", "failing"])
def test_report_is_fixed_width(arguments, returncode):
    result = run_station(*arguments)
    assert result.returncode == returncode
    header, rows = report_rows(result.stdout)
    bars = [i for i, c in enumerate(header) if c == "|"]
    assert len(bars) == 2
    for row in rows:
        assert len(row) == len(rows[0])
        assert [i for i, c in enumerate(row) if c == "|"] == bars


def test_clipping_converter_fails_the_peaks():
    # 4 V full scale clips the 4.25 V peak: the station must say FAIL and exit 1.
    result = run_station("--full-scale", "4")
    assert result.returncode == 1
    _, rows = report_rows(result.stdout)
    verdicts = {row[:14].strip(): row.split("|") for row in rows}
    assert verdicts["positive peak"][1].rstrip().endswith("FAIL")
    assert verdicts["positive peak"][2].rstrip().endswith("FAIL")
    assert verdicts["negative peak"][1].rstrip().endswith("pass")
    assert "FAILED: 8 of 10 checks out of tolerance" in result.stdout


def test_code_file_is_read_little_endian(tmp_path):
    # 0x20CD is code 8397: +205 steps of 10 V / 8192, that is 0.250244 V.
    codes = write_code_words(tmp_path / "dc.bin", [0x20CD] * 100)
    result = run_station("--codes", codes)
    assert result.returncode == 1
    _, rows = report_rows(result.stdout)
    dc_offset = rows[0].split("|")
    assert dc_offset[0].split()[-2:] == ["0.250244", "0.250000"]
    assert dc_offset[1].rstrip().endswith("pass") and dc_offset[2].rstrip().endswith("pass")
    assert "100 code words from " + codes in result.stdout


def test_help_goes_to_stdout():
    result = subprocess.run([*STATION, "--help"], capture_output=True, text=True)
    assert result.returncode == 0
    assert result.stdout.startswith("usage: test_station") and "--codes FILE" in result.stdout


@pytest.fixture
def files(tmp_path):
    return {
        "missing": str(tmp_path / "missing.bin"),
        "empty": write_code_words(tmp_path / "empty.bin", []),
        "odd": str(tmp_path / "odd.bin"),
        "folder": str(tmp_path),
    }


@pytest.mark.parametrize("arguments, message", [
    (["--bogus"], "unknown option '--bogus'"),
    (["stray"], "unexpected argument 'stray'"),
    (["--full-scale"], "missing value after '--full-scale'"),
    (["--codes"], "missing value after '--codes'"),
    (["--full-scale", "ten"], "--full-scale needs a positive number of volts, not 'ten'"),
    (["--full-scale", "10V"], "not '10V'"),
    (["--full-scale", "0"], "not '0'"),
    (["--full-scale", "-10"], "not '-10'"),
    (["--full-scale", "inf"], "not 'inf'"),
    (["--full-scale", "nan"], "not 'nan'"),
    (["--full-scale", "1e999"], "not '1e999'"),
    (["--codes", "{missing}"], "cannot open '{missing}': No such file or directory"),
    (["--codes", "{empty}"], "'{empty}' holds no code words"),
    (["--codes", "{odd}"], "'{odd}' has an odd number of bytes"),
    (["--codes", "{folder}"], "cannot read '{folder}'"),
    (["--library", "{missing}"], "cannot load '{missing}'"),
    (["--library", "{empty}"], "cannot load '{empty}'"),
])
def test_bad_input_gets_one_line_and_exit_2(files, arguments, message):
    with open(files["odd"], "wb") as odd:
        odd.write(b"\x00\x20\x00")
    arguments = [argument.format(**files) for argument in arguments]
    result = subprocess.run([*STATION, *arguments], capture_output=True, text=True)
    assert result.returncode == 2
    assert result.stdout == ""
    assert len(result.stderr.splitlines()) == 1
    assert result.stderr.startswith("test_station: ")
    assert message.format(**files) in result.stderr


def test_library_without_the_functions_is_refused():
    result = subprocess.run([*STATION, "--library", "libm.so.6"], capture_output=True, text=True)
    assert result.returncode == 2 and result.stdout == ""
    assert "lacks a tovrak3Math function" in result.stderr
