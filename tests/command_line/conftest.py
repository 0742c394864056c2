"""The tovrak3-math program, run as a process.

TOVRAK3_MATH_PROGRAM names the program file (ctest sets it to the build's);
TOVRAK3_MATH_PROGRAM_RUNNER, when set, is a command that runs it (an
emulator, wine). The expected results come from the library itself, called
through ctypes: TOVRAK3_MATH_REFERENCE_LIBRARY, or else the file the program
itself reports with --version. The program runs with no PATH (unless a
runner needs one): it must need no Python, nor any other program.
"""
import ctypes
import os
import shlex
import subprocess

import numpy as np
import pytest

PROGRAM_VARIABLE = "TOVRAK3_MATH_PROGRAM"


def program_command():
    program = os.environ.get(PROGRAM_VARIABLE)
    if not program:
        raise pytest.UsageError("%s must name the tovrak3-math program to test" % PROGRAM_VARIABLE)
    return shlex.split(os.environ.get("TOVRAK3_MATH_PROGRAM_RUNNER", "")) + [program]


def child_environment(env=None):
    """The program's environment: `env` (or this process's) without PATH."""
    environment = dict(os.environ if env is None else env)
    if not os.environ.get("TOVRAK3_MATH_PROGRAM_RUNNER"):
        environment["PATH"] = "/nonexistent"
    return environment


class Result:
    def __init__(self, completed):
        self.status = completed.returncode
        self.out = completed.stdout
        self.err = completed.stderr

    def __iter__(self):
        return iter((self.status, self.out, self.err))


def run_program(*argv, input=None, env=None, text=True, **keywords):
    """(exit status, stdout, stderr) of the program run with `argv`."""
    completed = subprocess.run(program_command() + [str(a) for a in argv], input=input, capture_output=True,
                               text=text, env=child_environment(env), timeout=600, **keywords)
    return Result(completed)


def assert_one_line_naming(err, *parts):
    assert err.count("\n") == 1 and err.startswith("tovrak3-math: "), err
    for part in parts:
        assert str(part) in err, err


class Reference:
    """The library's four functions through ctypes, for the expected values."""

    def __init__(self, path):
        self.path = path
        library = ctypes.CDLL(path)
        self._translate = library.tovrak3Math_translateResults
        self._translate.argtypes = [ctypes.c_double, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int32]
        self._translate_float = library.tovrak3Math_translateResultsFloat
        self._translate_float.argtypes = [ctypes.c_float, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int32]
        self._abs = library.tovrak3Math_povCheckValueAbs
        self._abs.argtypes = [ctypes.c_double] * 3 + [ctypes.POINTER(ctypes.c_double)]
        self._abs.restype = ctypes.c_int32
        self._proc = library.tovrak3Math_povCheckValueProc
        self._proc.argtypes = [ctypes.c_double] * 4 + [ctypes.c_char_p] * 2
        self._proc.restype = ctypes.c_int32

    def translate(self, full_scale, codes, float32=False):
        codes = np.ascontiguousarray(codes, dtype="<u2")
        out = np.empty(codes.size, np.float32 if float32 else np.float64)
        function = self._translate_float if float32 else self._translate
        function(full_scale, codes.ctypes.data, out.ctypes.data, codes.size)
        return out

    def check_abs(self, measured, reference, tolerance):
        """(passed, deviation)"""
        deviation = ctypes.c_double()
        verdict = self._abs(measured, reference, tolerance, ctypes.byref(deviation))
        return verdict == 0, deviation.value

    def check_percent(self, norm_value, reference, measured, tolerance):
        """(passed, tolerance text, deviation text)"""
        tolerance_text, deviation_text = ctypes.create_string_buffer(32), ctypes.create_string_buffer(32)
        verdict = self._proc(norm_value, reference, measured, tolerance, tolerance_text, deviation_text)
        return verdict == 0, tolerance_text.value.decode(), deviation_text.value.decode()


@pytest.fixture(scope="session")
def library_file():
    """The library file the program loads, as --version names it."""
    result = run_program("--version")
    assert result.status == 0, result.err
    return result.out.split(": library ", 1)[1].rsplit(" CRC32=", 1)[0]


@pytest.fixture(scope="session")
def library_host_file(library_file):
    """The library file as this process names it: wine names /x/y Z:\\x\\y."""
    if library_file[:3] in ("Z:\\", "z:\\"):
        return "/" + library_file[3:].replace("\\", "/")
    return library_file


@pytest.fixture(scope="session")
def reference(library_file):
    return Reference(os.environ.get("TOVRAK3_MATH_REFERENCE_LIBRARY") or library_file)
