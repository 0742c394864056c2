"""The package's command line: `tovrak3-math` and `python3 -m tovrak3_math`
start the native program inside the package, with the package's library."""
import os
import subprocess
import sys

import numpy as np
import pytest

from tovrak3_math import _program

CODES = np.array([0x0000, 0x1000, 0x2000], dtype="<u2")
COMMANDS = {"python -m": [sys.executable, "-m", "tovrak3_math"],
            "console script": [os.path.join(os.path.dirname(sys.executable), "tovrak3-math")]}


def older_glibc():
    return sys.platform.startswith("linux") and _program.glibc_too_old()


@pytest.fixture(params=COMMANDS.values(), ids=COMMANDS.keys())
def installed_command(request):
    if not os.path.isfile(_program.program_path()):
        pytest.skip("the package holds no program here (the source tree)")
    if not os.path.exists(request.param[0]):
        pytest.skip("the package is not installed with its console script here")
    return request.param


@pytest.fixture
def command(installed_command):
    if older_glibc():
        pytest.skip("this system's glibc is older than the program's, which the launcher refuses")
    return installed_command


def test_the_installed_commands_refuse_a_system_older_than_the_program(installed_command):
    if not older_glibc():
        pytest.skip("this system's glibc runs the program")
    result = subprocess.run(installed_command + ["--version"], capture_output=True, text=True)
    assert (result.returncode, result.stdout) == (2, "")
    assert result.stderr.count("\n") == 1 and "needs glibc" in result.stderr


def test_the_installed_commands_run_the_program(command, tmp_path, library_file):
    capture = tmp_path / "capture.bin"
    capture.write_bytes(CODES.tobytes())
    result = subprocess.run(command + ["translate", str(capture), "--full-scale", "10"], capture_output=True, text=True)
    assert (result.returncode, result.stderr) == (0, "3 code words\n")
    assert result.stdout.splitlines() == ["code,value", "0,-10.0", "4096,-5.0", "8192,0.0"]
    version = subprocess.run(command + ["--version"], capture_output=True, text=True)
    assert version.returncode == 0 and " library %s CRC32=" % library_file in version.stdout


def test_exit_statuses_and_stdin_pass_through(command):
    measurements = b"measured,reference,tolerance\n1.1,1.0,0.1\n1.3,1.0,0.1\n"
    result = subprocess.run(command + ["check-abs", "-"], input=measurements, capture_output=True)
    assert (result.returncode, result.stderr) == (1, b"2 rows, 1 failed\n")
    result = subprocess.run(command + ["check-abs", "-", "--bogus"], input=measurements, capture_output=True)
    assert result.returncode == 2 and result.stderr.count(b"\n") == 1


def test_a_package_without_its_program(tmp_path, monkeypatch, capsys):
    monkeypatch.setattr(_program, "PACKAGE_DIR", str(tmp_path))
    assert _program.main(["--version"]) == 2
    err = capsys.readouterr().err
    assert err.count("\n") == 1 and err.startswith("tovrak3-math: ") and "no such file" in err


def test_a_system_with_an_older_glibc(tmp_path, monkeypatch, capsys):
    (tmp_path / _program.PROGRAM_NAME).write_bytes(b"")
    monkeypatch.setattr(_program, "PACKAGE_DIR", str(tmp_path))
    monkeypatch.setattr(_program.os, "confstr", lambda name: "glibc 2.31", raising=False)
    monkeypatch.setattr(_program.sys, "platform", "linux")
    assert _program.main(["--version"]) == 2
    err = capsys.readouterr().err
    assert err == "tovrak3-math: the program in this package needs glibc 2.34 or later; this system has glibc 2.31\n"
