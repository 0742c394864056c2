"""The command line: the package runs its native tovrak3-math program.

    tovrak3-math check-abs measurements.csv      (the console script)
    python3 -m tovrak3_math check-abs measurements.csv

The program file lies in the package's folder, built for the wheel's
platform, beside the library file; it judges with that library unless
TOVRAK3_MATH_LIBRARY names another. Its options, output and exit statuses
are the program's own: this launcher only starts it, as the packages that
ship a native program do.
"""
import os
import subprocess
import sys

from ._loader import ENVIRONMENT_VARIABLE, FILE_NAMES, PACKAGE_DIR

PROGRAM_NAME = "tovrak3-math.exe" if sys.platform == "win32" else "tovrak3-math"
# The C library the Linux program asks for: that of the machine it is built
# on, newer than the one the library and the loops need.
PROGRAM_GLIBC = (2, 34)


def glibc_too_old():
    """The system's glibc version text when it is older than the program's."""
    try:
        text = os.confstr("CS_GNU_LIBC_VERSION") or ""
    except (AttributeError, ValueError, OSError):
        return None
    name, _, version = text.partition(" ")
    try:
        numbers = tuple(int(part) for part in version.split(".")[:2])
    except ValueError:
        return None
    return text if name == "glibc" and numbers < PROGRAM_GLIBC else None


def program_path():
    return os.path.join(PACKAGE_DIR, PROGRAM_NAME)


def main(argv=None):
    argv = sys.argv[1:] if argv is None else list(argv)
    program = program_path()
    if not os.path.isfile(program):
        sys.stderr.write("tovrak3-math: %s: no such file; this package holds no command line program\n" % program)
        return 2
    old = glibc_too_old() if sys.platform.startswith("linux") else None
    if old is not None:
        sys.stderr.write("tovrak3-math: the program in this package needs glibc %d.%d or later; this system has %s\n"
                         % (PROGRAM_GLIBC + (old,)))
        return 2
    environment = dict(os.environ)
    own_library = os.path.join(PACKAGE_DIR, FILE_NAMES[0])
    if not environment.get(ENVIRONMENT_VARIABLE) and os.path.isfile(own_library):
        environment[ENVIRONMENT_VARIABLE] = own_library
    sys.stdout.flush()
    sys.stderr.flush()
    if sys.platform == "win32":
        # Windows has no exec that keeps the process: wait for the program
        # and hand back its exit status.
        return subprocess.call([program] + argv, env=environment)
    try:
        os.execve(program, [program] + argv, environment)
    except OSError as error:
        sys.stderr.write("tovrak3-math: %s: cannot be run: %s\n" % (program, error.strerror or error))
        return 2
