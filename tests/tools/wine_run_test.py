"""The wine test runner (cmake/wine_run.sh): a program's output and exit
status pass through, and the runner ends when the program does, even where
a process it started keeps its output open, as wine's own processes do.

Run with: /usr/bin/python3 -m pytest tests/tools
The runner takes any command, so plain shell commands stand in for wine.
"""
import subprocess
from pathlib import Path

RUNNER = Path(__file__).resolve().parents[2] / "cmake" / "wine_run.sh"


def run(script, timeout=20):
    return subprocess.run([str(RUNNER), "sh", "-c", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=timeout)


def test_output_and_status_pass_through():
    result = run("echo out; echo err >&2; echo more; exit 3")
    assert (result.stdout, result.stderr, result.returncode) == (b"out\nmore\n", b"err\n", 3)


def test_success_passes_through():
    result = run("echo ok")
    assert (result.stdout, result.returncode) == (b"ok\n", 0)


def test_ends_with_the_program_not_with_what_it_leaves_running():
    # The left-behind process holds the program's output for a minute; read
    # through a pipe without the runner, this call would wait for it.
    result = run("sleep 60 & echo started", timeout=15)
    assert (result.stdout, result.returncode) == (b"started\n", 0)
