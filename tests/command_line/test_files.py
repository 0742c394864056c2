"""The program's files: outputs written whole, through or not at all, and
inputs read in blocks, in bounded memory."""
import csv
import io
import os
import signal
import stat
import subprocess
import threading
import time

import numpy as np
import pytest

from conftest import child_environment, program_command, run_program as run

MEASUREMENTS = "name,measured,reference,tolerance\nA,1.1,1.0,0.1\nB,1.3,1.0,0.1\n"


def one_line(err, *parts):
    assert err.count("\n") == 1 and err.startswith("tovrak3-math: "), err
    for part in parts:
        assert str(part) in err, err


@pytest.fixture
def measurements(tmp_path):
    path = tmp_path / "measurements.csv"
    path.write_text(MEASUREMENTS)
    return path


def verdicts(text):
    return [row["verdict"] for row in csv.DictReader(io.StringIO(text))]


@pytest.mark.parametrize("mode", [0o600, 0o640, 0o664])
def test_a_replaced_file_keeps_its_mode(measurements, tmp_path, mode):
    output = tmp_path / "verdicts.csv"
    output.write_text("earlier")
    output.chmod(mode)
    assert run("check-abs", measurements, "-o", output).status == 1
    assert stat.S_IMODE(output.stat().st_mode) == mode
    assert verdicts(output.read_text()) == ["pass", "fail"]
    assert sorted(os.listdir(tmp_path)) == ["measurements.csv", "verdicts.csv"]


def test_a_new_file_gets_the_umasks_mode(measurements, tmp_path):
    old = os.umask(0o027)
    try:
        run("check-abs", measurements, "-o", tmp_path / "new.csv")
    finally:
        os.umask(old)
    assert stat.S_IMODE((tmp_path / "new.csv").stat().st_mode) == 0o640


def test_a_symlink_is_followed_to_its_target(measurements, tmp_path):
    (tmp_path / "reports").mkdir()
    target = tmp_path / "reports" / "verdicts.csv"
    target.write_text("earlier")
    link = tmp_path / "latest.csv"
    link.symlink_to(target)
    dangling = tmp_path / "dangling.csv"
    dangling.symlink_to(tmp_path / "reports" / "new.csv")
    relative = tmp_path / "relative.csv"
    relative.symlink_to(os.path.join("reports", "relative-target.csv"))
    for output in (link, dangling, relative):
        assert run("check-abs", measurements, "-o", output).status == 1
        assert output.is_symlink()
    assert verdicts(target.read_text()) == ["pass", "fail"]
    assert verdicts((tmp_path / "reports" / "new.csv").read_text()) == ["pass", "fail"]
    assert verdicts((tmp_path / "reports" / "relative-target.csv").read_text()) == ["pass", "fail"]


def test_a_read_only_file_is_refused(measurements, tmp_path):
    """Decided by the mode bits, for root too: the kernel lets root write a
    file that has no write permission, the program does not."""
    output = tmp_path / "verdicts.csv"
    output.write_text("earlier")
    output.chmod(0o444)
    status, out, err = run("check-abs", measurements, "-o", output)
    assert (status, out) == (2, "")
    one_line(err, output, "cannot be written", "read-only")
    assert output.read_text() == "earlier" and stat.S_IMODE(output.stat().st_mode) == 0o444
    assert sorted(os.listdir(tmp_path)) == ["measurements.csv", "verdicts.csv"]


def test_an_output_that_is_an_input_is_refused(measurements, tmp_path):
    (tmp_path / "link.csv").symlink_to(measurements)
    os.link(measurements, tmp_path / "hard.csv")
    for output in (measurements, tmp_path / "link.csv", tmp_path / "hard.csv"):
        status, out, err = run("check-abs", measurements, "-o", output)
        assert (status, out) == (2, "")
        one_line(err, output, "is also an input")
        assert measurements.read_text() == MEASUREMENTS
    capture = tmp_path / "capture.bin"
    capture.write_bytes(b"\x00\x20" * 4)
    status, _, err = run("translate", capture, "--full-scale", "1", "-o", capture)
    assert status == 2 and capture.read_bytes() == b"\x00\x20" * 4
    with open(measurements, "rb") as stdin:
        status, _, err = run("check-abs", "-", "-o", measurements, stdin=stdin)
    assert status == 2
    one_line(err, measurements, "is also an input")


def make_node(path, major, minor):
    try:
        os.mknod(str(path), stat.S_IFCHR | 0o666, os.makedev(major, minor))
    except PermissionError:
        pytest.skip("not permitted to make a device node here")


def test_a_device_is_written_through(measurements, tmp_path):
    null = tmp_path / "null"
    make_node(null, 1, 3)
    status, out, err = run("check-abs", measurements, "-o", null)
    assert (status, out, err) == (1, "", "2 rows, 1 failed\n")
    assert stat.S_ISCHR(null.stat().st_mode) and null.stat().st_rdev == os.makedev(1, 3)
    assert sorted(os.listdir(tmp_path)) == ["measurements.csv", "null"]


def test_a_full_device_is_bad_output(measurements, tmp_path):
    full = tmp_path / "full"
    make_node(full, 1, 7)
    status, out, err = run("check-abs", measurements, "-o", full)
    assert (status, out) == (2, "")
    one_line(err, full, "No space left on device")
    assert stat.S_ISCHR(full.stat().st_mode)


def test_a_fifo_is_written_through(measurements, tmp_path):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    received = []
    reader = threading.Thread(target=lambda: received.append(fifo.read_text()))
    reader.start()
    try:
        status = run("check-abs", measurements, "-o", fifo).status
    finally:
        reader.join(timeout=60)
    assert status == 1
    assert verdicts(received[0]) == ["pass", "fail"]
    assert stat.S_ISFIFO(fifo.stat().st_mode)


def test_a_folder_is_refused(measurements, tmp_path):
    status, _, err = run("check-abs", measurements, "-o", tmp_path)
    assert status == 2
    one_line(err, tmp_path, "is a folder")


def big_measurements(rows, crlf=False, quoted_from=None):
    """A file of many blocks of the reader, with blank lines among the rows."""
    draw = np.random.default_rng(7)
    reference = np.round(draw.uniform(-10, 10, rows), 3)
    measured = reference + draw.normal(0, 0.004, rows)
    tolerance = draw.choice([0.001, 0.005, 0.01], rows)
    lines = ["name,measured,reference,tolerance"]
    for i in range(rows):
        name = "U%d" % i if quoted_from is None or i < quoted_from else '"U, %d ""q""\nx"' % i
        lines.append("%s,%r,%r,%r" % (name, float(measured[i]), float(reference[i]), float(tolerance[i])))
        if i % 1000 == 999:
            lines.append("")
    end = "\r\n" if crlf else "\n"
    return end.join(lines) + end, (measured, reference, tolerance)


@pytest.mark.parametrize("crlf", [False, True])
@pytest.mark.parametrize("quoted_from", [None, 0, 2500])
def test_many_blocks_give_each_rows_result(reference, tmp_path, crlf, quoted_from):
    text, (measured, reference_values, tolerance) = big_measurements(5000, crlf=crlf, quoted_from=quoted_from)
    path = tmp_path / "big.csv"
    path.write_bytes(text.encode())
    status, out, err = run("check-abs", path)
    expected = [reference.check_abs(*case) for case in zip(measured.tolist(), reference_values.tolist(),
                                                             tolerance.tolist())]
    passed = [case[0] for case in expected]
    assert status == 1 and err == "5000 rows, %d failed\n" % passed.count(False)
    rows = list(csv.DictReader(io.StringIO(out)))
    assert [row["verdict"] == "pass" for row in rows] == passed
    assert [float(row["deviation"]) for row in rows] == [case[1] for case in expected]
    assert [row["measured"] for row in rows] == [repr(value) for value in measured.tolist()]
    if quoted_from is not None:
        assert rows[-1]["name"] == 'U, 4999 "q"\nx'


@pytest.mark.parametrize("quoted_from", [None, 0])
def test_a_bad_row_in_a_later_block_leaves_no_output(tmp_path, quoted_from):
    text, _ = big_measurements(5000, quoted_from=quoted_from)
    lines = text.split("\n")
    bad = next(i for i in range(4000, len(lines)) if lines[i].startswith("U4003," if quoted_from is None else 'x"'))
    lines[bad] = lines[bad].rsplit(",", 1)[0] + ",nan"
    # A record is named by its first line: a quoted name spans two.
    bad_line = bad + 1 if quoted_from is None else bad
    path = tmp_path / "big.csv"
    path.write_text("\n".join(lines))
    output = tmp_path / "verdicts.csv"
    status, out, err = run("check-abs", path, "-o", output)
    assert (status, out) == (2, "")
    one_line(err, "%s:%d: 'nan' in column 'tolerance'" % (path, bad_line))
    assert sorted(os.listdir(tmp_path)) == ["big.csv"]


def test_a_capture_of_many_blocks(reference, tmp_path):
    codes = np.random.default_rng(3).integers(0, 65536, 600001).astype("<u2")
    capture = tmp_path / "capture.bin"
    capture.write_bytes(codes.tobytes())
    output = tmp_path / "volts.npy"
    for float32 in (False, True):
        assert tuple(run("translate", capture, "--full-scale", "7.5", "-o", output,
                         *(["--float32"] if float32 else []))) == (0, "", "600001 code words\n")
        loaded = np.load(output)
        expected = reference.translate(7.5, codes, float32=float32)
        assert loaded.dtype == expected.dtype
        np.testing.assert_array_equal(loaded.view(np.uint8), expected.view(np.uint8))
    capture.write_bytes(codes.tobytes() + b"\x01")
    status, _, err = run("translate", capture, "--full-scale", "7.5", "-o", output)
    assert status == 2
    one_line(err, capture, "1200003 bytes is not a whole number")


def test_a_capture_through_a_pipe_in_odd_pieces(reference, tmp_path):
    """Reads from a pipe end anywhere, also within a code word."""
    codes = np.random.default_rng(5).integers(0, 65536, 300000).astype("<u2")
    read_end, write_end = os.pipe()

    def feed():
        data = codes.tobytes()
        with os.fdopen(write_end, "wb", buffering=0) as pipe:
            for start in range(0, len(data), 7777):
                pipe.write(data[start:start + 7777])

    feeder = threading.Thread(target=feed)
    feeder.start()
    with os.fdopen(read_end, "rb") as stdin:
        result = run("translate", "-", "--full-scale", "3", stdin=stdin)
    feeder.join()
    assert (result.status, result.err) == (0, "300000 code words\n")
    values = np.array([float(line.split(",")[1]) for line in result.out.splitlines()[1:]])
    np.testing.assert_array_equal(values, reference.translate(3.0, codes))


@pytest.mark.parametrize("signal_number", [signal.SIGINT, signal.SIGTERM])
def test_an_interrupted_command_leaves_no_temporary_file(tmp_path, signal_number):
    output = tmp_path / "verdicts.csv"
    output.write_text("earlier")
    process = subprocess.Popen(program_command() + ["check-abs", "-", "-o", str(output)], stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=child_environment())
    process.stdin.write(b"measured,reference,tolerance\n1.1,1.0,0.1\n")
    process.stdin.flush()
    deadline = time.monotonic() + 60
    while len(os.listdir(tmp_path)) < 2 and time.monotonic() < deadline:
        time.sleep(0.01)
    assert len(os.listdir(tmp_path)) == 2  # the temporary file beside the output
    process.send_signal(signal_number)
    assert process.wait(timeout=60) == -signal_number
    process.stdin.close()
    assert os.listdir(tmp_path) == ["verdicts.csv"] and output.read_text() == "earlier"
