"""European exports, the progress line, a closed pipe and a library that
cannot be loaded."""
import os
import pty
import re
import select
import shutil
import signal
import subprocess
import threading
import time

import pytest

from conftest import assert_one_line_naming, child_environment, program_command, run_program as run

EUROPEAN = "name;measured;reference;tolerance\nA;1,5;1,4;0,2\nB;2;1;0,5\n"


def european_number(value):
    return repr(value).replace(".", ",")


def test_a_european_file_is_read_and_written_in_its_dialect(reference, tmp_path):
    path = tmp_path / "measurements.csv"
    path.write_text(EUROPEAN)
    status, out, err = run("check-abs", path, "--decimal-comma")
    assert (status, err) == (1, "2 rows, 1 failed\n")
    assert out.splitlines() == [
        "name;measured;reference;tolerance;verdict;deviation",
        "A;1,5;1,4;0,2;pass;" + european_number(reference.check_abs(1.5, 1.4, 0.2)[1]),
        "B;2;1;0,5;fail;" + european_number(reference.check_abs(2.0, 1.0, 0.5)[1]),
    ]


@pytest.mark.parametrize("delimiter", ["tab", "\t", "\\t"])
def test_a_tab_delimiter(tmp_path, delimiter):
    path = tmp_path / "measurements.tsv"
    path.write_text("measured\treference\n1,5\t1,4\n")
    status, out, _ = run("check-abs", path, "--decimal-comma", "--delimiter", delimiter, "--tolerance", "0,2")
    assert status == 0
    assert out.splitlines() == ["measured\treference\ttolerance\tverdict\tdeviation",
                                "1,5\t1,4\t0,2\tpass\t0,10000000000000009"]


def test_a_semicolon_file_with_decimal_points(tmp_path):
    path = tmp_path / "measurements.csv"
    path.write_text('measured;reference;tolerance;"note; quoted"\n1.5;1.4;0.2;"a;b"\n')
    status, out, _ = run("check-abs", path, "--delimiter", ";")
    assert status == 0
    assert out.splitlines() == ['measured;reference;tolerance;"note; quoted";verdict;deviation',
                                '1.5;1.4;0.2;"a;b";pass;0.10000000000000009']


def test_percent_texts_take_the_decimal_comma(reference, tmp_path):
    path = tmp_path / "measurements.csv"
    path.write_text("norm_value;reference;measured;tolerance\n100;50;48;1,5\n")
    status, out, _ = run("check-percent", path, "--decimal-comma")
    _, tolerance_text, deviation_text = reference.check_percent(100, 50, 48, 1.5)
    assert status == 1
    assert out.splitlines()[1] == "100;50;48;1,5;fail;%s;%s" % (tolerance_text.replace(".", ","),
                                                                  deviation_text.replace(".", ","))


def test_a_capture_in_the_european_dialect(tmp_path):
    capture = tmp_path / "capture.bin"
    capture.write_bytes(b"\x00\x00\x00\x30")
    status, out, _ = run("translate", capture, "--full-scale", "10", "--decimal-comma")
    assert status == 0
    assert out.splitlines() == ["code;value", "0;-10,0", "12288;5,0"]


def test_a_decimal_point_in_a_decimal_comma_file_is_refused(tmp_path):
    path = tmp_path / "measurements.csv"
    path.write_text(EUROPEAN + "C;1.5;1;0\n")
    status, out, err = run("check-abs", path, "--decimal-comma")
    assert (status, out) == (2, "")
    assert_one_line_naming(err, "%s:4: '1.5' in column 'measured' is not a finite decimal number" % path)


@pytest.mark.parametrize("flags, message", [
    (["--delimiter", "ab"], "is not one character"),
    (["--delimiter", "."], "cannot separate"),
    (["--delimiter", "5"], "cannot separate"),
    (["--delimiter", '"'], "cannot separate"),
    (["--delimiter", ",", "--decimal-comma"], "--decimal-comma"),
])
def test_a_delimiter_that_cannot_be_one(tmp_path, flags, message):
    path = tmp_path / "measurements.csv"
    path.write_text(EUROPEAN)
    status, out, err = run("check-abs", path, *flags)
    assert (status, out) == (2, "")
    assert_one_line_naming(err, message)


def feed_slowly(pipe, rows):
    """A header and some rows, a pause longer than the program's quiet
    second, then the rest: the work lasts more than a second."""
    pipe.write(b"measured,reference,tolerance\n" + b"1.1,1.0,0.1\n" * rows)
    pipe.flush()
    time.sleep(1.5)
    pipe.write(b"1.1,1.0,0.1\n" * (1 << 16))
    pipe.close()


def test_progress_on_a_terminal():
    controller, terminal = pty.openpty()
    process = subprocess.Popen(program_command() + ["check-abs", "-", "-o", os.devnull], stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=terminal, env=child_environment())
    os.close(terminal)
    feeder = threading.Thread(target=feed_slowly, args=(process.stdin, 1000))
    feeder.start()
    shown = b""
    while True:
        ready, _, _ = select.select([controller], [], [], 60)
        try:
            data = os.read(controller, 4096) if ready else b""
        except OSError:  # the terminal's other end is closed
            data = b""
        if not data:
            break
        shown += data
    feeder.join()
    assert process.wait(timeout=60) == 0
    os.close(controller)
    # One line or more, each over the last, then blanks over the last and
    # the summary in its place (the terminal shows "\n" as "\r\n").
    summary = "%d rows, 0 failed\r\n" % (1000 + (1 << 16))
    line = r"\rtovrak3-math: [0-9]+\.[0-9] MiB read, [0-9]+ rows/s *"
    assert re.fullmatch("(%s)+\r +\r%s" % (line, re.escape(summary)), shown.decode()), shown


def test_no_progress_off_a_terminal():
    process = subprocess.Popen(program_command() + ["check-abs", "-", "-o", os.devnull], stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=child_environment())
    feeder = threading.Thread(target=feed_slowly, args=(process.stdin, 1000))
    feeder.start()
    err = process.stderr.read()
    feeder.join()
    assert process.wait(timeout=60) == 0
    assert err == b"%d rows, 0 failed\n" % (1000 + (1 << 16))


@pytest.mark.parametrize("command", [["check-abs"], ["translate", "--full-scale", "10"]])
def test_a_closed_pipe_ends_quietly(tmp_path, command):
    path = tmp_path / "input"
    if command[0] == "check-abs":
        path.write_text("measured,reference,tolerance\n" + "1.1,1.0,0.1\n" * 100000)
    else:
        path.write_bytes(b"\x00\x20" * 100000)
    process = subprocess.Popen(program_command() + [command[0], str(path)] + command[1:], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=child_environment())
    first = process.stdout.readline()
    process.stdout.close()  # as `| head -1` does
    err = process.stderr.read()
    status = process.wait(timeout=60)
    assert first.startswith(b"measured," if command[0] == "check-abs" else b"code,value")
    # As a Unix filter ends: by the signal, which a shell reports as 141.
    assert (status, err) == (-signal.SIGPIPE, b"")


def test_a_missing_library_file():
    status, out, err = run("--version", env=dict(os.environ, TOVRAK3_MATH_LIBRARY="/nonexistent/libx.so"))
    assert (status, out) == (2, "")
    assert_one_line_naming(err, "TOVRAK3_MATH_LIBRARY", "/nonexistent/libx.so: no such file")


def test_a_file_that_is_not_a_library(tmp_path):
    other = tmp_path / "not-a-library.so"
    other.write_text("measured\n")
    for argv in (["--version"], ["check-abs", other], ["translate", other, "--full-scale", "1"]):
        status, out, err = run(*argv, env=dict(os.environ, TOVRAK3_MATH_LIBRARY=str(other)))
        assert (status, out) == (2, "")
        assert_one_line_naming(err, "%s: " % other)
        # The loader's own reason follows the file's name, in one line of
        # its own words: no insert left unfilled, no full stop before the end.
        reason = err.split("%s: " % other, 1)[1].strip()
        assert len(reason) > 3 and not re.search("%[0-9]", reason) and not reason.endswith("."), err


@pytest.mark.parametrize("named", ["with a folder", "without a folder"])
def test_a_library_named_from_the_current_folder(tmp_path, library_host_file, named):
    # Windows' loader takes no relative path: the program hands it the
    # file's full one, for every command.
    name = os.path.basename(library_host_file)
    folder = tmp_path / "libs"
    folder.mkdir()
    shutil.copy(library_host_file, folder / name)
    (folder / "m.csv").write_text("measured,reference,tolerance\n1.0,1.0,0.1\n")
    if named == "with a folder":
        here, chosen, measurements = tmp_path, os.path.join("libs", name), os.path.join("libs", "m.csv")
    else:
        # Then the file in the current folder, not one on the system's library path.
        here, chosen, measurements = folder, name, "m.csv"
    env = dict(os.environ, TOVRAK3_MATH_LIBRARY=chosen)
    result = run("--version", env=env, cwd=here)
    assert result.status == 0, result.err
    assert "library " in result.out and "libs/%s CRC32=" % name in result.out.replace("\\", "/")
    result = run("verify", env=env, cwd=here)
    assert (result.status, result.err) == (0, ""), result.err
    result = run("check-abs", measurements, env=env, cwd=here)
    assert (result.status, result.err) == (0, "1 rows, 0 failed\n")
    result = run("qualify", chosen, cwd=here)
    assert result.status == 0 and "\nPASS: all " in result.out, result.err


def test_a_library_without_the_functions():
    status, _, err = run("--version", env=dict(os.environ, TOVRAK3_MATH_LIBRARY="libm.so.6"))
    assert status == 2
    assert_one_line_naming(err, "libm.so.6: not tovrak3_math, lacks tovrak3Math_translateResults")


def copy_program(folder):
    folder.mkdir(parents=True)
    program = folder / "tovrak3-math"
    shutil.copy(os.environ["TOVRAK3_MATH_PROGRAM"], program)
    return program


def environment_without_library():
    environment = child_environment()
    environment.pop("TOVRAK3_MATH_LIBRARY", None)
    return environment


@pytest.mark.parametrize("layout", ["bin/../lib", "beside"])
def test_the_library_of_the_programs_own_package(tmp_path, library_file, layout):
    program = copy_program(tmp_path / "bin")
    place = tmp_path / "lib" if layout == "bin/../lib" else tmp_path / "bin"
    place.mkdir(exist_ok=True)
    shutil.copy(library_file, place / "libtovrak3_math.so.1")
    result = subprocess.run([str(program), "--version"], capture_output=True, text=True,
                            env=environment_without_library())
    assert result.returncode == 0, result.stderr
    assert ": library %s CRC32=" % (place / "libtovrak3_math.so.1") in result.stdout


def test_no_library_anywhere_names_every_place_tried(tmp_path):
    program = copy_program(tmp_path / "bin")
    result = subprocess.run([str(program), "check-abs", "x.csv"], capture_output=True, text=True,
                            env=environment_without_library())
    if result.returncode == 0 or "cannot load" not in result.stderr:
        pytest.skip("this system's library path holds a tovrak3_math library")
    assert result.returncode == 2 and result.stdout == ""
    assert_one_line_naming(result.stderr, tmp_path / "lib" / "libtovrak3_math.so.1",
                           tmp_path / "bin" / "libtovrak3_math.so.1", "; libtovrak3_math.so.1: ",
                           "TOVRAK3_MATH_LIBRARY")
