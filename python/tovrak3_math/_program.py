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


def program_path():
    return os.path.join(PACKAGE_DIR, PROGRAM_NAME)


def main(argv=None):
    argv = sys.argv[1:] if argv is None else list(argv)
    program = program_path()
    if not os.path.isfile(program):
        sys.stderr.write("tovrak3-math: %s: no such file; this package holds no command line program\n" % program)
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
