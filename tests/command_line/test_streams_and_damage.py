"""Files and streams as users meet them: carriage returns inside quotes,
results through a pipe as they are checked, stray quotes, full scales beyond
a type's range and library files cut short."""
import os
import resource
import select
import signal
import subprocess

import pytest

from conftest import assert_one_line_naming, child_environment, program_command, run_program as run


def read_line_within(stream, seconds):
    """One line from a pipe, or None when none comes within `seconds`."""
    line = b""
    while not line.endswith(b"\n"):
        ready, _, _ = select.select([stream], [], [], seconds)
        if not ready:
            return None
        byte = os.read(stream.fileno(), 1)
        if not byte:
            return line or None
        line += byte
    return line


# A lone carriage return inside quotes: written back unquoted it would be a
# line break (or a refused field) to any reader, this program included.
LONE_CR = {
    "in a row": (b'measured,reference,tolerance,note\r\n1,1,0.1,"x\ry"\r\n',
                 b'measured,reference,tolerance,note,verdict,deviation\n1,1,0.1,"x\ry",pass,0.0\n'),
    "in the header": (b'measured,reference,tolerance,"no\rte"\n1,1,0.1,x\n',
                      b'measured,reference,tolerance,"no\rte",verdict,deviation\n1,1,0.1,x,pass,0.0\n'),
}


@pytest.mark.parametrize("text, expected", LONE_CR.values(), ids=LONE_CR.keys())
def test_a_lone_carriage_return_in_quotes_is_written_back_quoted(tmp_path, text, expected):
    path = tmp_path / "f.csv"
    path.write_bytes(text)
    status, out, err = run("check-abs", path, text=False)
    # The summary is a message: CR LF where the system writes text so (Windows).
    assert (status, out, err.replace(b"\r\n", b"\n")) == (0, expected, b"1 rows, 0 failed\n")
    # The output is a file the program reads as it read the input.
    again = tmp_path / "again.csv"
    again.write_bytes(out)
    status, _, err = run("check-abs", again, "--measured-column", "deviation", "--reference", "0",
                         "--tolerance", "1", "-o", os.devnull, text=False)
    assert (status, err.replace(b"\r\n", b"\n")) == (
        2, ("tovrak3-math: %s:1: column 'verdict' is one the output adds\n" % again).encode())


def test_a_pipe_gets_each_row_as_it_is_checked():
    process = subprocess.Popen(program_command() + ["check-abs", "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, env=child_environment())
    try:
        process.stdin.write(b"measured,reference,tolerance\n1.1,1.0,0.1\n")
        process.stdin.flush()
        # The input stays open: the results come before its end.
        assert read_line_within(process.stdout, 30) == b"measured,reference,tolerance,verdict,deviation\n"
        assert read_line_within(process.stdout, 30) == b"1.1,1.0,0.1,pass,0.10000000000000009\n"
        process.stdin.write(b"1.3,1.0,0.1\n")
        process.stdin.flush()
        assert read_line_within(process.stdout, 30) == b"1.3,1.0,0.1,fail,0.30000000000000004\n"
        # A bad row ends the run, as in any filter: what came before stays.
        process.stdin.write(b"1.0,x,0.1\n")
        process.stdin.close()
        assert process.stdout.read() == b""
        assert process.wait(timeout=60) == 2
        assert_one_line_naming(process.stderr.read().decode(), "<stdin>:4: 'x' in column 'reference'")
    finally:
        process.kill()
        process.wait()


def test_an_endless_capture_into_a_closed_pipe_ends_quietly(tmp_path):
    temporary = tmp_path / "tmp"
    temporary.mkdir()
    env = dict(os.environ, TMPDIR=str(temporary))
    process = subprocess.Popen(program_command() + ["translate", "/dev/zero", "--full-scale", "10"],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=child_environment(env))
    try:
        # As `| head -2` reads it.
        assert read_line_within(process.stdout, 30) == b"code,value\n"
        assert read_line_within(process.stdout, 30) == b"0,-10.0\n"
        process.stdout.close()
        assert process.wait(timeout=60) == -signal.SIGPIPE
        assert process.stderr.read() == b""
        assert os.listdir(temporary) == []
    finally:
        process.kill()
        process.wait()


def rows(count):
    return "".join("%d,1.0,1.0,0.1\n" % i for i in range(count))


UNCLOSED = {
    "at the end": ("n,measured,reference,tolerance\n0,1,1,0\n1,1,1,0\n2,1,1,\"0\n", ":4:", "the file ends"),
    "taking the rest of the file": ("n,measured,reference,tolerance\n0,1,1,0\n\"1,1,1,0\n" + rows(5), ":3:",
                                    "the file ends"),
    "on a record's later line": ("n,measured,reference,tolerance\n\"a\nb\",1,1,\"0\n" + rows(3), ":3:",
                                 "the file ends"),
    "in the header": ("n,measured,reference,\"tolerance\n0,1,1,0\n", ":1:", "the file ends"),
    # A stray quote in a big file: stopped at the record limit, in bounded memory.
    "beyond the record limit": ("n,measured,reference,tolerance\n0,1,1,0\n\"1,1,1,0\n" + rows(1_100_000), ":3:",
                                "beyond 16 MiB"),
    "a line beyond the record limit": ("n,measured,reference,tolerance\n0,1,1,0\n1,1,1," + "0" * (17 << 20) + "\n",
                                       ":3:", "a line longer than 16 MiB"),
    "too many fields": ("n,measured,reference,tolerance\n0,1,1,0\n" + "," * 70000 + "\n", ":3:",
                        "more than 65536 fields"),
    "too many quoted fields": ("n,measured,reference,tolerance\n0,1,1,0\n\"\"" + ",\"\"" * 70000 + "\n", ":3:",
                               "more than 65536 fields"),
}


def limit_memory():
    """The child may map 256 MiB at most: far more than it needs."""
    resource.setrlimit(resource.RLIMIT_AS, (256 << 20, 256 << 20))


@pytest.mark.parametrize("text, line, message", UNCLOSED.values(), ids=UNCLOSED.keys())
def test_a_quote_left_open_names_the_line_it_opens(tmp_path, text, line, message):
    path = tmp_path / "measurements.csv"
    path.write_text(text)
    output = tmp_path / "verdicts.csv"
    # An emulator that runs the program needs room of its own.
    limit = None if os.environ.get("TOVRAK3_MATH_PROGRAM_RUNNER") else limit_memory
    status, out, err = run("check-abs", path, "-o", output, preexec_fn=limit)
    assert (status, out) == (2, "")
    assert_one_line_naming(err, "%s%s" % (path, line), message)
    assert os.listdir(tmp_path) == ["measurements.csv"]


FULL_SCALES = {
    "beyond binary32": (["1e39", "--float32"], "1e+39 gives results beyond the range of binary32"),
    "just beyond binary32": (["3.5e38", "--float32"], "3.5e+38 gives results beyond the range of binary32"),
    "zero in binary32": (["1e-50", "--float32"], "1e-50 rounds to zero in binary32"),
}


@pytest.mark.parametrize("flags, message", FULL_SCALES.values(), ids=FULL_SCALES.keys())
def test_a_full_scale_the_output_type_cannot_hold_is_refused(tmp_path, flags, message):
    capture = tmp_path / "c.bin"
    capture.write_bytes(b"\x00\x00\xff\xff")
    output = tmp_path / "values.csv"
    status, out, err = run("translate", capture, "--full-scale", *flags, "-o", output)
    assert (status, out) == (2, "")
    assert_one_line_naming(err, "argument --full-scale: " + message)
    assert os.listdir(tmp_path) == ["c.bin"]


@pytest.mark.parametrize("flags", [["3.4e38", "--float32"], ["1.7e308"], ["1e-40", "--float32"], ["1e-320"]])
def test_a_full_scale_near_the_type_limits_translates(tmp_path, flags):
    capture = tmp_path / "c.bin"
    capture.write_bytes(b"\x00\x00\xff\xff")
    status, out, _ = run("translate", capture, "--full-scale", *flags)
    assert status == 0
    assert "inf" not in out and "nan" not in out


@pytest.mark.parametrize("size", [1000, 4000, 40000])
def test_a_library_file_cut_short_is_named_not_a_crash(tmp_path, library_host_file, size):
    whole = open(library_host_file, "rb").read()
    assert len(whole) > size
    cut = tmp_path / os.path.basename(library_host_file)
    cut.write_bytes(whole[:size])
    capture = tmp_path / "c.bin"
    capture.write_bytes(b"\x00\x00")
    env = dict(os.environ, TOVRAK3_MATH_LIBRARY=str(cut))
    for argv in (["--version"], ["translate", capture, "--full-scale", "1"]):
        status, out, err = run(*argv, env=env)
        assert (status, out) == (2, ""), err
        assert_one_line_naming(err, str(cut), "is cut short or damaged: %d bytes" % size)


@pytest.mark.parametrize("jobs", ["1", "2"])
def test_a_line_of_carriage_returns_is_a_blank_line(tmp_path, jobs):
    path = tmp_path / "m.csv"
    path.write_bytes(b"measured,reference,tolerance\r\n1,1,0\r\n\r\r\n\r\r\r\n1.5,1,0.1\r\n")
    status, out, err = run("check-abs", path, "-j", jobs, text=False)
    assert (status, err.replace(b"\r\n", b"\n")) == (1, b"2 rows, 1 failed\n")
    assert out == b"measured,reference,tolerance,verdict,deviation\n1,1,0,pass,0.0\n1.5,1,0.1,fail,0.5\n"
