import csv
import io
import os
import shutil
import subprocess
import sys

import numpy as np
import pytest

import tovrak3_math as tm
from tovrak3_math import command_line
from tovrak3_math.command_line import main

CODES = np.array([0x0000, 0x1000, 0x2000, 0x2001, 0x3FFF, 0xFFFF, 0x0805], dtype="<u2")


def run(capsys, *argv):
    """(exit status, stdout, stderr) of the command line run in this process."""
    status = main([str(a) for a in argv])
    out, err = capsys.readouterr()
    return status, out, err


def assert_one_line_naming(err, *parts):
    assert err.count("\n") == 1 and err.startswith("tovrak3-math: "), err
    for part in parts:
        assert str(part) in err, err


@pytest.fixture
def capture(tmp_path):
    path = tmp_path / "capture.bin"
    path.write_bytes(CODES.tobytes())
    return path


def read_csv(text):
    return list(csv.DictReader(io.StringIO(text)))


@pytest.mark.parametrize("flags, dtype", [([], np.float64), (["--float32"], np.float32)])
def test_translate_to_csv_reads_back_bit_for_bit(capsys, capture, flags, dtype):
    status, out, err = run(capsys, "translate", capture, "--full-scale", "0.1", *flags)
    assert (status, err) == (0, "7 code words\n")
    rows = read_csv(out)
    expected = (tm.translate_float if flags else tm.translate)(0.1, CODES)
    assert [int(row["code"]) for row in rows] == CODES.tolist()
    values = np.array([float(row["value"]) for row in rows]).astype(dtype)
    np.testing.assert_array_equal(values.view(np.uint8), expected.view(np.uint8))


def test_translate_to_npy(capsys, capture, tmp_path):
    output = tmp_path / "volts.npy"
    status, out, _ = run(capsys, "translate", capture, "--full-scale", "10", "-o", output)
    assert (status, out) == (0, "")
    np.testing.assert_array_equal(np.load(output), tm.translate(10.0, CODES))


def test_an_empty_capture_is_bad_input(capsys, tmp_path):
    empty = tmp_path / "empty.bin"
    empty.write_bytes(b"")
    status, out, err = run(capsys, "translate", empty, "--full-scale", "10", "-o", tmp_path / "volts.npy")
    assert (status, out) == (2, "")
    assert_one_line_naming(err, empty, "no code words")
    assert os.listdir(tmp_path) == ["empty.bin"]


def test_translate_bad_input_leaves_the_output_as_it_was(capsys, tmp_path):
    odd = tmp_path / "odd.bin"
    odd.write_bytes(b"\x00\x20\x01")
    output = tmp_path / "volts.csv"
    output.write_text("earlier results\n")
    status, out, err = run(capsys, "translate", odd, "--full-scale", "10", "-o", output)
    assert (status, out) == (2, "")
    assert_one_line_naming(err, odd, "3 bytes", "16-bit")
    assert output.read_text() == "earlier results\n"
    assert sorted(os.listdir(tmp_path)) == ["odd.bin", "volts.csv"]


@pytest.mark.parametrize("command", [["translate", "--full-scale", "10"], ["check-abs"], ["check-percent"], ["verify"]])
def test_missing_input_file(capsys, tmp_path, command):
    missing = tmp_path / "nowhere"
    status, out, err = run(capsys, command[0], missing, *command[1:])
    assert (status, out) == (2, "")
    assert_one_line_naming(err, missing)
    assert "no such file" in err.lower()


def test_output_into_a_missing_folder(capsys, capture, tmp_path):
    output = tmp_path / "no" / "such" / "folder.csv"
    status, _, err = run(capsys, "translate", capture, "--full-scale", "10", "-o", output)
    assert status == 2
    assert_one_line_naming(err, output, "cannot be written")


BAD_OPTION_VALUES = [
    ("translate", "--full-scale", value) for value in ("inf", "nan", "1e400", "1_000", "0x10", " 10")
] + [
    ("check-abs", "--tolerance", value) for value in ("nan", "inf", "-inf", "1e400", "1_000", "")
] + [("check-abs", "--reference", "nan"), ("check-percent", "--norm-value", "nan"),
     ("check-percent", "--tolerance", "Infinity")]


@pytest.mark.parametrize("command, option, value", BAD_OPTION_VALUES)
def test_an_option_value_that_is_not_a_finite_decimal_number(capsys, tmp_path, command, option, value):
    measurements = write(tmp_path, "norm_value,measured,reference,tolerance\n1,1,1,0\n")
    with pytest.raises(SystemExit) as exit_:
        main([command, str(measurements), option, value] + (["--full-scale", "1"] if option != "--full-scale" and
                                                            command == "translate" else []))
    assert exit_.value.code == 2
    out, err = capsys.readouterr()
    assert out == ""
    assert_one_line_naming(err, "argument %s: %r" % (option, value))
    assert ("lies beyond the range" if value.endswith("e400") else "is not a finite decimal number") in err
    assert "finite_number" not in err and "usage" not in err


@pytest.mark.parametrize("argv, message", [
    (["translate", "x.bin"], "--full-scale"),
    (["check-abs", "m.csv", "--reference", "1", "--reference-column", "R"], "not allowed with"),
    (["check-abs", "m.csv", "--bogus"], "--bogus"),
    ([], "COMMAND"),
])
def test_argument_errors_are_one_line(capsys, argv, message):
    with pytest.raises(SystemExit) as exit_:
        main(argv)
    assert exit_.value.code == 2
    assert_one_line_naming(capsys.readouterr().err, message)


def test_negative_values_with_an_exponent_are_option_values(capsys, tmp_path):
    path = write(tmp_path, "measured\n-0.0011\n")
    status, out, err = run(capsys, "check-abs", path, "--reference", "-1e-3", "--tolerance", "1e-4")
    assert (status, err) == (0, "1 rows, 0 failed\n")
    assert read_csv(out) == [{"measured": "-0.0011", "reference": "-0.001", "tolerance": "0.0001",
                              "verdict": "pass", "deviation": repr(tm.check_abs(-0.0011, -1e-3, 1e-4)[1])}]


def test_version_names_the_library_file_and_its_crc(capsys, library_file):
    with pytest.raises(SystemExit) as exit_:
        main(["--version"])
    assert exit_.value.code == 0
    out = capsys.readouterr().out
    assert run(capsys, "verify")[1] == "%s: CRC32=%s\n" % (tm.library_path(), out.split("CRC32=")[1].strip())
    assert out == "tovrak3-math %s: library %s CRC32=%s" % (tm.__version__, tm.library_path(), out.split("CRC32=")[1])


def write(tmp_path, text, name="measurements.csv"):
    path = tmp_path / name
    path.write_text(text)
    return path


def test_check_abs_writes_each_rows_verdict_and_exits_1_on_a_failure(capsys, tmp_path):
    path = write(tmp_path, "name,measured,reference,tolerance\nA,1.1,1.0,0.1\nB,2.000001,2.0,0\nC,5,5,0\n")
    output = tmp_path / "verdicts.csv"
    status, out, err = run(capsys, "check-abs", path, "-o", output)
    assert (status, out, err) == (1, "", "3 rows, 1 failed\n")
    rows = read_csv(output.read_text())
    assert [(row["name"], row["verdict"]) for row in rows] == [("A", "pass"), ("B", "fail"), ("C", "pass")]
    expected = [tm.check_abs(*case)[1] for case in ((1.1, 1.0, 0.1), (2.000001, 2.0, 0.0), (5.0, 5.0, 0.0))]
    assert [float(row["deviation"]) for row in rows] == expected


def test_check_abs_all_passing_exits_0(capsys, tmp_path):
    path = write(tmp_path, "measured,reference,tolerance\n1.1,1.0,0.1\n\n1.0,1.0,0\n")
    status, out, _ = run(capsys, "check-abs", path)
    assert status == 0
    assert [row["verdict"] for row in read_csv(out)] == ["pass", "pass"]


def test_check_abs_columns_by_name_and_one_tolerance_for_all(capsys, tmp_path):
    path = write(tmp_path, "U_meas,U_nom\n1.1,1.0\n1.3,1.0\n")
    status, out, _ = run(capsys, "check-abs", path, "--measured-column", "U_meas", "--reference-column", "U_nom",
                         "--tolerance", "0.2")
    assert status == 1
    assert [row["verdict"] for row in read_csv(out)] == ["pass", "fail"]


def test_check_percent_texts_byte_for_byte(capsys, tmp_path):
    path = write(tmp_path, "norm_value,reference,measured\n100,50,51\n100,50,48\n0,1,0.5\n100,0,0.00000025\n")
    status, out, _ = run(capsys, "check-percent", path, "--tolerance", "1.5")
    assert status == 1
    rows = read_csv(out)
    cases = [(100, 50, 51), (100, 50, 48), (0, 1, 0.5), (100, 0, 0.00000025)]
    expected = [tm.check_percent(n, r, m, 1.5) for n, r, m in cases]
    assert [(row["verdict"] == "pass", row["tolerance_text"], row["deviation_text"]) for row in rows] == expected
    assert rows[1]["deviation_text"] == "  -2.0"


def test_check_percent_norm_value_for_all_rows(capsys, tmp_path):
    path = write(tmp_path, "reference,measured,tolerance\n50,51,1.5\n")
    status, out, _ = run(capsys, "check-percent", path, "--norm-value", "100")
    assert status == 0
    assert read_csv(out)[0]["deviation_text"] == "    1.0"


BAD_CSV = {
    "header only": ("measured,reference,tolerance\n", [], "", "no rows to check"),
    "blank lines only": ("measured,reference,tolerance\n\n\r\n\n", [], "", "no rows to check"),
    "quoted header only": ('"measured",reference,tolerance\n', [], "", "no rows to check"),
    "unknown column": ("measured,reference\n1,1\n", ["--tolerance-column", "tol"], ":1:", "no column 'tol'"),
    "unparsable value": ("measured,reference,tolerance\n1,1,0\n1,abc,0\n", [], ":3:", "'abc' in column 'reference'"),
    "missing field": ("measured,reference,tolerance\n1,1,0\n\n1,1\n", [], ":4:", "2 fields"),
    "extra field": ("measured,reference,tolerance\n1,1,0,7\n", [], ":2:", "4 fields"),
    "empty value": ("measured,reference,tolerance\n1,,0\n", [], ":2:", "'' in column 'reference'"),
    "no header": ("", [], ":1:", "no header row"),
    "column the output adds": ("measured,reference,tolerance,verdict\n1,1,0,x\n", [], ":1:", "'verdict'"),
    "not UTF-8": ("measured,reference,tolerance\n1,1,\udcff\n", [], "", "not UTF-8"),
}


@pytest.mark.parametrize("text, flags, line, message", BAD_CSV.values(), ids=BAD_CSV.keys())
def test_bad_measurement_files(capsys, tmp_path, text, flags, line, message):
    path = tmp_path / "measurements.csv"
    path.write_bytes(text.encode("utf-8", "surrogateescape"))
    output = tmp_path / "verdicts.csv"
    status, out, err = run(capsys, "check-abs", path, "-o", output, *flags)
    assert (status, out) == (2, "")
    assert_one_line_naming(err, "%s%s" % (path, line), message)
    assert not output.exists()
    assert os.listdir(tmp_path) == ["measurements.csv"]


def test_verify_the_packages_own_library(capsys):
    status, out, err = run(capsys, "verify")
    assert (status, err) == (0, "")
    assert out.startswith(tm.library_path() + ": CRC32=") and len(out.split("CRC32=")[1]) == 9


def test_verify_a_damaged_copy(capsys, tmp_path, library_file):
    damaged = tmp_path / "damaged.so"
    shutil.copy(library_file, damaged)
    data = bytearray(damaged.read_bytes())
    data[100] ^= 1
    damaged.write_bytes(bytes(data))
    status, out, err = run(capsys, "verify", damaged)
    assert (status, out) == (1, "")
    assert_one_line_naming(err, damaged, "does not verify")


def test_verify_a_file_without_identification_text(capsys, tmp_path):
    other = write(tmp_path, "not a library", "other.so")
    status, _, err = run(capsys, "verify", other)
    assert status == 1
    assert_one_line_naming(err, other, "no identification text")


@pytest.mark.parametrize("program", [[sys.executable, "-m", "tovrak3_math"],
                                     [os.path.join(os.path.dirname(sys.executable), "tovrak3-math")]],
                         ids=["python -m", "console script"])
def test_the_installed_commands(capture, program):
    if not os.path.exists(program[0]):
        pytest.skip("the package is not installed with its console script here")
    result = subprocess.run(program + ["translate", str(capture), "--full-scale", "10"], capture_output=True, text=True)
    assert (result.returncode, result.stderr) == (0, "7 code words\n")
    assert result.stdout.splitlines()[1] == "0,-10.0"
    result = subprocess.run(program + ["check-abs", str(capture)], capture_output=True, text=True)
    assert result.returncode == 2 and result.stderr.count("\n") == 1


def test_the_first_bad_row_in_the_file_is_reported(capsys, tmp_path):
    path = write(tmp_path, "measured,reference,tolerance\n1,1,0\n1,1,x\nabc,1,0\n")
    status, _, err = run(capsys, "check-abs", path)
    assert status == 2
    assert_one_line_naming(err, "%s:3: 'x' in column 'tolerance'" % path)


def test_an_unknown_column_is_reported_before_any_value(capsys, tmp_path):
    path = write(tmp_path, "measured,reference,tolerance\nabc,1,0\n")
    status, _, err = run(capsys, "check-percent", path, "--norm-value-column", "N")
    assert status == 2
    assert_one_line_naming(err, "%s:1: no column 'N'" % path)


def test_an_output_failing_midway_leaves_the_earlier_file(capsys, capture, tmp_path, monkeypatch):
    output = tmp_path / "volts.npy"
    output.write_bytes(b"earlier results")

    def translate_until_the_disk_is_full(*arguments):
        raise OSError(28, "No space left on device")

    monkeypatch.setattr(command_line, "translate", translate_until_the_disk_is_full)
    status, out, err = run(capsys, "translate", capture, "--full-scale", "10", "-o", output)
    assert (status, out) == (2, "")
    assert_one_line_naming(err, output, "No space left on device")
    assert output.read_bytes() == b"earlier results"
    assert sorted(os.listdir(tmp_path)) == ["capture.bin", "volts.npy"]


BAD_CELLS = ["nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e400", "-1e400", "1_000", "0x10", "0x1p3", " 1", "1 ",
             "\u0661", "\uff11", "1e", ".", "+", "1.2.3", "--1", ""]


@pytest.mark.parametrize("column", ["measured", "reference", "tolerance"])
@pytest.mark.parametrize("cell", BAD_CELLS)
def test_a_cell_that_is_not_a_finite_decimal_number(capsys, tmp_path, cell, column):
    row = {"measured": "1.0", "reference": "1.0", "tolerance": "0.1", column: cell}
    path = write(tmp_path, "measured,reference,tolerance\n1,1,0\n%(measured)s,%(reference)s,%(tolerance)s\n" % row)
    status, out, err = run(capsys, "check-abs", path, "-o", tmp_path / "verdicts.csv")
    assert (status, out) == (2, "")
    assert_one_line_naming(err, "%s:3: %r in column %r" % (path, cell, column))
    assert ("lies beyond the range" if cell.endswith("e400") else "is not a finite decimal number") in err
    assert os.listdir(tmp_path) == ["measurements.csv"]


@pytest.mark.parametrize("cells", ["nan,1.0,0.1", "inf,inf,0", "1e400,1e400,0.1", "1.0,1.0,nan"])
def test_the_readings_that_once_passed_are_refused(capsys, tmp_path, cells):
    path = write(tmp_path, "measured,reference,tolerance\n" + cells + "\n")
    status, out, err = run(capsys, "check-abs", path)
    assert (status, out) == (2, "")
    assert_one_line_naming(err, "%s:2:" % path)


def test_an_option_replaces_the_files_column_in_the_output(capsys, tmp_path):
    path = write(tmp_path, "name,measured,reference,tolerance\nA,1.5,1.0,0.0\nB,1.05,1.0,0.0\n")
    status, out, err = run(capsys, "check-abs", path, "--tolerance", "0.1", "--reference", "1")
    assert (status, err) == (1, "2 rows, 1 failed\n")
    rows = read_csv(out)
    assert [(row["name"], row["reference"], row["tolerance"], row["verdict"]) for row in rows] == [
        ("A", "1.0", "0.1", "fail"), ("B", "1.0", "0.1", "pass")]
    assert rows[0]["deviation"] == repr(tm.check_abs(1.5, 1.0, 0.1)[1])


def test_an_option_without_a_column_adds_one(capsys, tmp_path):
    path = write(tmp_path, "U,U_nom,tol\n51,50,1.5\n")
    status, out, _ = run(capsys, "check-percent", path, "--norm-value", "1e2", "--measured-column", "U",
                         "--reference-column", "U_nom", "--tolerance-column", "tol")
    assert status == 0
    assert out.splitlines() == ["U,U_nom,tol,norm_value,verdict,tolerance_text,deviation_text",
                                "51,50,1.5,100.0,pass,   1.5,    1.0"]


def test_stdin_and_stdout(tmp_path):
    program = [sys.executable, "-m", "tovrak3_math"]
    measurements = b"measured,reference,tolerance\n1.1,1.0,0.1\n1.3,1.0,0.1\n"
    result = subprocess.run(program + ["check-abs", "-", "-o", "-"], input=measurements, capture_output=True)
    assert (result.returncode, result.stderr) == (1, b"2 rows, 1 failed\n")
    assert [row["verdict"] for row in read_csv(result.stdout.decode())] == ["pass", "fail"]
    result = subprocess.run(program + ["translate", "-", "--full-scale", "10"], input=CODES.tobytes(),
                            capture_output=True)
    assert (result.returncode, result.stderr) == (0, b"7 code words\n")
    assert result.stdout.decode().splitlines()[1:3] == ["0,-10.0", "4096,-5.0"]


def test_version_with_a_library_that_does_not_verify(tmp_path, library_file):
    data = bytearray(open(library_file, "rb").read())
    digits = data.index("Встроенный".encode("cp1251") + b"CRC32=") + len("Встроенный") + len("CRC32=")
    data[digits] = ord("0") if data[digits] != ord("0") else ord("1")
    changed = tmp_path / "changed.so"
    changed.write_bytes(bytes(data))
    environment = dict(os.environ, TOVRAK3_MATH_LIBRARY=str(changed))
    result = subprocess.run([sys.executable, "-m", "tovrak3_math", "--version"], capture_output=True, text=True,
                            env=environment)
    assert (result.returncode, result.stdout) == (1, "")
    assert result.stderr.count("\n") == 1 and str(changed) in result.stderr and "does not verify" in result.stderr
