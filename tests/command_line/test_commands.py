"""The commands, their output, messages and exit statuses."""
import csv
import io
import os
import resource
import shutil
import signal

import numpy as np
import pytest

from conftest import assert_one_line_naming, run_program as run

CODES = np.array([0x0000, 0x1000, 0x2000, 0x2001, 0x3FFF, 0xFFFF, 0x0805], dtype="<u2")


@pytest.fixture
def capture(tmp_path):
    path = tmp_path / "capture.bin"
    path.write_bytes(CODES.tobytes())
    return path


def read_csv(text):
    return list(csv.DictReader(io.StringIO(text)))


def write(tmp_path, text, name="measurements.csv"):
    path = tmp_path / name
    path.write_text(text)
    return path


@pytest.mark.parametrize("flags, dtype", [([], np.float64), (["--float32"], np.float32)])
def test_translate_to_csv_reads_back_bit_for_bit(reference, capture, flags, dtype):
    status, out, err = run("translate", capture, "--full-scale", "0.1", *flags)
    assert (status, err) == (0, "7 code words\n")
    rows = read_csv(out)
    expected = reference.translate(0.1, CODES, float32=bool(flags))
    assert [int(row["code"]) for row in rows] == CODES.tolist()
    values = np.array([float(row["value"]) for row in rows]).astype(dtype)
    np.testing.assert_array_equal(values.view(np.uint8), expected.view(np.uint8))


def test_translate_to_npy(reference, capture, tmp_path):
    output = tmp_path / "volts.npy"
    status, out, _ = run("translate", capture, "--full-scale", "10", "-o", output)
    assert (status, out) == (0, "")
    np.testing.assert_array_equal(np.load(output), reference.translate(10.0, CODES))


def test_an_empty_capture_is_bad_input(tmp_path):
    empty = tmp_path / "empty.bin"
    empty.write_bytes(b"")
    status, out, err = run("translate", empty, "--full-scale", "10", "-o", tmp_path / "volts.npy")
    assert (status, out) == (2, "")
    assert_one_line_naming(err, empty, "no code words")
    assert os.listdir(tmp_path) == ["empty.bin"]


def test_translate_bad_input_leaves_the_output_as_it_was(tmp_path):
    odd = tmp_path / "odd.bin"
    odd.write_bytes(b"\x00\x20\x01")
    output = tmp_path / "volts.csv"
    output.write_text("earlier results\n")
    status, out, err = run("translate", odd, "--full-scale", "10", "-o", output)
    assert (status, out) == (2, "")
    assert_one_line_naming(err, odd, "3 bytes", "16-bit")
    assert output.read_text() == "earlier results\n"
    assert sorted(os.listdir(tmp_path)) == ["odd.bin", "volts.csv"]


@pytest.mark.parametrize("command", [["translate", "--full-scale", "10"], ["check-abs"], ["check-percent"], ["verify"]])
def test_missing_input_file(tmp_path, command):
    missing = tmp_path / "nowhere"
    status, out, err = run(command[0], missing, *command[1:])
    assert (status, out) == (2, "")
    assert_one_line_naming(err, missing)
    assert "no such file" in err.lower()


def test_output_into_a_missing_folder(capture, tmp_path):
    output = tmp_path / "no" / "such" / "folder.csv"
    status, _, err = run("translate", capture, "--full-scale", "10", "-o", output)
    assert status == 2
    assert_one_line_naming(err, output, "cannot be written")


BAD_OPTION_VALUES = [
    ("translate", "--full-scale", value) for value in ("inf", "nan", "1e400", "1_000", "0x10", " 10")
] + [
    ("check-abs", "--tolerance", value) for value in ("nan", "inf", "-inf", "1e400", "1_000", "")
] + [("check-abs", "--reference", "nan"), ("check-percent", "--norm-value", "nan"),
     ("check-percent", "--tolerance", "Infinity"), ("check-abs", "--tolerance", "1,5")]


@pytest.mark.parametrize("command, option, value", BAD_OPTION_VALUES)
def test_an_option_value_that_is_not_a_finite_decimal_number(tmp_path, command, option, value):
    measurements = write(tmp_path, "norm_value,measured,reference,tolerance\n1,1,1,0\n")
    extra = ["--full-scale", "1"] if option != "--full-scale" and command == "translate" else []
    status, out, err = run(command, measurements, option, value, *extra)
    assert (status, out) == (2, "")
    assert_one_line_naming(err, "argument %s: %r" % (option, value))
    assert ("lies beyond the range" if value.endswith("e400") else "is not a finite decimal number") in err
    assert "usage" not in err


@pytest.mark.parametrize("argv, message", [
    (["translate", "x.bin"], "--full-scale"),
    (["check-abs", "m.csv", "--reference", "1", "--reference-column", "R"], "not allowed with"),
    (["check-abs", "m.csv", "--bogus"], "--bogus"),
    (["check-abs", "m.csv", "-o"], "expected one argument"),
    (["check-abs", "m.csv", "--re", "1"], "ambiguous option"),
    (["bogus"], "invalid choice: 'bogus'"),
    ([], "COMMAND"),
])
def test_argument_errors_are_one_line(argv, message):
    status, out, err = run(*argv)
    assert (status, out) == (2, "")
    assert_one_line_naming(err, message)


@pytest.mark.parametrize("argv", [["--help"], ["-h"], ["check-abs", "--help"], ["translate", "-h"], ["verify", "--help"]])
def test_help(argv):
    status, out, err = run(*argv)
    assert (status, err) == (0, "")
    assert out.startswith("usage: tovrak3-math")


def test_negative_values_with_an_exponent_are_option_values(reference, tmp_path):
    path = write(tmp_path, "measured\n-0.0011\n")
    status, out, err = run("check-abs", path, "--reference", "-1e-3", "--tolerance", "1e-4")
    assert (status, err) == (0, "1 rows, 0 failed\n")
    assert read_csv(out) == [{"measured": "-0.0011", "reference": "-0.001", "tolerance": "0.0001",
                              "verdict": "pass", "deviation": repr(reference.check_abs(-0.0011, -1e-3, 1e-4)[1])}]


def test_version_names_the_library_file_and_its_crc(library_file):
    status, out, err = run("--version")
    assert (status, err) == (0, "")
    crc = out.split("CRC32=")[1]
    assert out == "tovrak3-math 1.0: library %s CRC32=%s" % (library_file, crc)
    assert len(crc) == 9 and crc.endswith("\n")
    assert run("verify").out == "%s: CRC32=%s" % (library_file, crc)


def test_check_abs_writes_each_rows_verdict_and_exits_1_on_a_failure(reference, tmp_path):
    path = write(tmp_path, "name,measured,reference,tolerance\nA,1.1,1.0,0.1\nB,2.000001,2.0,0\nC,5,5,0\n")
    output = tmp_path / "verdicts.csv"
    status, out, err = run("check-abs", path, "-o", output)
    assert (status, out, err) == (1, "", "3 rows, 1 failed\n")
    rows = read_csv(output.read_text())
    assert [(row["name"], row["verdict"]) for row in rows] == [("A", "pass"), ("B", "fail"), ("C", "pass")]
    expected = [reference.check_abs(*case)[1] for case in ((1.1, 1.0, 0.1), (2.000001, 2.0, 0.0), (5.0, 5.0, 0.0))]
    assert [float(row["deviation"]) for row in rows] == expected


def test_check_abs_all_passing_exits_0(tmp_path):
    path = write(tmp_path, "measured,reference,tolerance\n1.1,1.0,0.1\n\n1.0,1.0,0\n")
    status, out, _ = run("check-abs", path)
    assert status == 0
    assert [row["verdict"] for row in read_csv(out)] == ["pass", "pass"]


def test_check_abs_columns_by_name_and_one_tolerance_for_all(tmp_path):
    path = write(tmp_path, "U_meas,U_nom\n1.1,1.0\n1.3,1.0\n")
    status, out, _ = run("check-abs", path, "--measured-column", "U_meas", "--reference-column", "U_nom",
                         "--tolerance", "0.2")
    assert status == 1
    assert [row["verdict"] for row in read_csv(out)] == ["pass", "fail"]


def test_check_percent_texts_byte_for_byte(reference, tmp_path):
    path = write(tmp_path, "norm_value,reference,measured\n100,50,51\n100,50,48\n0,1,0.5\n100,0,0.00000025\n")
    status, out, _ = run("check-percent", path, "--tolerance", "1.5")
    assert status == 1
    rows = read_csv(out)
    cases = [(100, 50, 51), (100, 50, 48), (0, 1, 0.5), (100, 0, 0.00000025)]
    expected = [reference.check_percent(n, r, m, 1.5) for n, r, m in cases]
    assert [(row["verdict"] == "pass", row["tolerance_text"], row["deviation_text"]) for row in rows] == expected
    assert rows[1]["deviation_text"] == "  -2.0"


def test_check_percent_norm_value_for_all_rows(tmp_path):
    path = write(tmp_path, "reference,measured,tolerance\n50,51,1.5\n")
    status, out, _ = run("check-percent", path, "--norm-value", "100")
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
    "column twice": ("measured,reference,tolerance,tolerance\n1,1,0,0\n", [], ":1:", "appears more than once"),
    "not UTF-8": ("measured,reference,tolerance\n1,1,0\n1,1,\udcff\n", [], ":3:", "not UTF-8"),
    "not UTF-8 header": ("measured,reference,tol\udce9rance\n1,1,0\n", [], ":1:", "not UTF-8"),
    # In the last bytes of a line longer than eight, after valid text.
    "not UTF-8 at a long line's end": ("name,measured,reference,tolerance\nU_\u00e4,1,1,0.5\udcff\n", [], ":2:",
                                       "not UTF-8"),
    "cut sequence at a long line's end": ("measured,reference,tolerance,name\n1,1,0.5,U_ab\udcc3\n", [], ":2:",
                                          "not UTF-8"),
    "surrogate at a long line's end": ("measured,reference,tolerance,name\n1,1,0.5,U\udced\udca0\udc80\n", [],
                                       ":2:", "not UTF-8"),
    "carriage return in a field": ("measured,reference,tolerance\n1,1\r2,0\n", [], ":2:", "carriage return"),
}


@pytest.mark.parametrize("name", ["\u00e4", "U_out_\u00b5", "U_out_1_\u03a9", "Spannung \u540d", "Kanal_7 \U0001d11e"])
def test_utf8_names_pass_through(tmp_path, name):
    path = tmp_path / "measurements.csv"
    path.write_bytes(("measured,reference,tolerance,name\n1,1,0.5,%s\n" % name).encode())
    status, out, _ = run("check-abs", path, text=False)
    assert status == 0
    assert out.splitlines()[1] == ("1,1,0.5,%s,pass,0.0" % name).encode()


@pytest.mark.parametrize("text, flags, line, message", BAD_CSV.values(), ids=BAD_CSV.keys())
def test_bad_measurement_files(tmp_path, text, flags, line, message):
    path = tmp_path / "measurements.csv"
    path.write_bytes(text.encode("utf-8", "surrogateescape"))
    output = tmp_path / "verdicts.csv"
    status, out, err = run("check-abs", path, "-o", output, *flags)
    assert (status, out) == (2, "")
    assert_one_line_naming(err, "%s%s" % (path, line), message)
    assert not output.exists()
    assert os.listdir(tmp_path) == ["measurements.csv"]


def test_verify_the_programs_own_library(library_file):
    status, out, err = run("verify")
    assert (status, err) == (0, "")
    assert out.startswith(library_file + ": CRC32=") and len(out.split("CRC32=")[1]) == 9


def test_verify_a_damaged_copy(tmp_path, library_file):
    damaged = tmp_path / "damaged.so"
    shutil.copy(library_file, damaged)
    data = bytearray(damaged.read_bytes())
    data[100] ^= 1
    damaged.write_bytes(bytes(data))
    status, out, err = run("verify", damaged)
    assert (status, out) == (1, "")
    assert_one_line_naming(err, damaged, "does not verify")


STAMP = "Встроенный".encode("cp1251") + b"CRC32="


@pytest.mark.parametrize("content, message", [
    (b"not a library", "holds no identification text"),
    (b"x" + STAMP + b"00000000\x00" + STAMP + b"00000000\x00", "more than once"),
    (b"x" + STAMP + b"0000", "cut short"),
    (b"x" + STAMP + b"0000abcd\x00", "'0000abcd' is not eight upper-case hexadecimal digits"),
])
def test_verify_a_file_without_a_sound_identification_text(tmp_path, content, message):
    other = tmp_path / "other.so"
    other.write_bytes(content)
    status, _, err = run("verify", other)
    assert status == 1
    assert_one_line_naming(err, other, message)


def test_the_first_bad_row_in_the_file_is_reported(tmp_path):
    path = write(tmp_path, "measured,reference,tolerance\n1,1,0\n1,1,x\nabc,1,0\n")
    status, _, err = run("check-abs", path)
    assert status == 2
    assert_one_line_naming(err, "%s:3: 'x' in column 'tolerance'" % path)


def test_an_unknown_column_is_reported_before_any_value(tmp_path):
    path = write(tmp_path, "measured,reference,tolerance\nabc,1,0\n")
    status, _, err = run("check-percent", path, "--norm-value-column", "N")
    assert status == 2
    assert_one_line_naming(err, "%s:1: no column 'N'" % path)


def limit_file_size():
    """The child may write files of 64 KiB at most: a disk that fills up midway."""
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 16, 1 << 16))


def test_an_output_failing_midway_leaves_the_earlier_file(tmp_path):
    capture = tmp_path / "capture.bin"
    capture.write_bytes(np.arange(1 << 16, dtype="<u2").tobytes())
    output = tmp_path / "volts.npy"
    output.write_bytes(b"earlier results")
    status, out, err = run("translate", capture, "--full-scale", "10", "-o", output, preexec_fn=limit_file_size)
    assert (status, out) == (2, "")
    assert_one_line_naming(err, output, "cannot be written", "File too large")
    assert output.read_bytes() == b"earlier results"
    assert sorted(os.listdir(tmp_path)) == ["capture.bin", "volts.npy"]


BAD_CELLS = ["nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e400", "-1e400", "1_000", "0x10", "0x1p3", " 1", "1 ",
             "\u0661", "\uff11", "1e", ".", "+", "1.2.3", "--1", "", "1,5"]


@pytest.mark.parametrize("column", ["measured", "reference", "tolerance"])
@pytest.mark.parametrize("cell", BAD_CELLS)
def test_a_cell_that_is_not_a_finite_decimal_number(tmp_path, cell, column):
    row = {"measured": "1.0", "reference": "1.0", "tolerance": "0.1", column: cell}
    quoted = {key: '"%s"' % value if "," in value else value for key, value in row.items()}
    path = write(tmp_path, "measured,reference,tolerance\n1,1,0\n%(measured)s,%(reference)s,%(tolerance)s\n" % quoted)
    status, out, err = run("check-abs", path, "-o", tmp_path / "verdicts.csv")
    assert (status, out) == (2, "")
    assert_one_line_naming(err, "%s:3: %r in column %r" % (path, cell, column))
    assert ("lies beyond the range" if cell.endswith("e400") else "is not a finite decimal number") in err
    assert os.listdir(tmp_path) == ["measurements.csv"]


@pytest.mark.parametrize("cells", ["nan,1.0,0.1", "inf,inf,0", "1e400,1e400,0.1", "1.0,1.0,nan"])
def test_the_readings_that_once_passed_are_refused(tmp_path, cells):
    path = write(tmp_path, "measured,reference,tolerance\n" + cells + "\n")
    status, out, err = run("check-abs", path)
    assert (status, out) == (2, "")
    assert_one_line_naming(err, "%s:2:" % path)


def test_an_option_replaces_the_files_column_in_the_output(reference, tmp_path):
    path = write(tmp_path, "name,measured,reference,tolerance\nA,1.5,1.0,0.0\nB,1.05,1.0,0.0\n")
    status, out, err = run("check-abs", path, "--tolerance", "0.1", "--reference", "1")
    assert (status, err) == (1, "2 rows, 1 failed\n")
    rows = read_csv(out)
    assert [(row["name"], row["reference"], row["tolerance"], row["verdict"]) for row in rows] == [
        ("A", "1.0", "0.1", "fail"), ("B", "1.0", "0.1", "pass")]
    assert rows[0]["deviation"] == repr(reference.check_abs(1.5, 1.0, 0.1)[1])


def test_an_option_without_a_column_adds_one(tmp_path):
    path = write(tmp_path, "U,U_nom,tol\n51,50,1.5\n")
    status, out, _ = run("check-percent", path, "--norm-value", "1e2", "--measured-column", "U",
                         "--reference-column", "U_nom", "--tolerance-column", "tol")
    assert status == 0
    assert out.splitlines() == ["U,U_nom,tol,norm_value,verdict,tolerance_text,deviation_text",
                                "51,50,1.5,100.0,pass,   1.5,    1.0"]


def test_quoted_fields_are_read_and_written_as_csv(tmp_path):
    path = write(tmp_path, '\ufeff"name, long",measured,reference,tolerance\r\n'
                           '"A ""1""\r\nsecond line",1.1,1.0,0.1\r\n'
                           'B,"1.0",1.0,0\r\n'
                           'C"x,1.0,1.0,0\r\n')
    status, out, err = run("check-abs", path, text=False)
    assert (status, err) == (0, b"3 rows, 0 failed\n")
    assert out.decode() == ('"name, long",measured,reference,tolerance,verdict,deviation\n'
                   '"A ""1""\r\nsecond line",1.1,1.0,0.1,pass,0.10000000000000009\n'
                   'B,1.0,1.0,0,pass,0.0\n'
                   '"C""x",1.0,1.0,0,pass,0.0\n')


def test_stdin_and_stdout():
    measurements = b"measured,reference,tolerance\n1.1,1.0,0.1\n1.3,1.0,0.1\n"
    result = run("check-abs", "-", "-o", "-", input=measurements, text=False)
    assert (result.status, result.err) == (1, b"2 rows, 1 failed\n")
    assert [row["verdict"] for row in read_csv(result.out.decode())] == ["pass", "fail"]
    result = run("translate", "-", "--full-scale", "10", input=CODES.tobytes(), text=False)
    assert (result.status, result.err) == (0, b"7 code words\n")
    assert result.out.decode().splitlines()[1:3] == ["0,-10.0", "4096,-5.0"]


def test_version_with_a_library_that_does_not_verify(tmp_path, library_file):
    data = bytearray(open(library_file, "rb").read())
    digits = data.index(STAMP) + len(STAMP)
    data[digits] = ord("0") if data[digits] != ord("0") else ord("1")
    changed = tmp_path / "changed.so"
    changed.write_bytes(bytes(data))
    result = run("--version", env=dict(os.environ, TOVRAK3_MATH_LIBRARY=str(changed)))
    assert (result.status, result.out) == (1, "")
    assert result.err.count("\n") == 1 and str(changed) in result.err and "does not verify" in result.err
