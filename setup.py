"""Builds the Python package with the library file and the array loops inside.

The package is Python plus two native files: the library file, byte for byte
as built and stamped (it must verify first), and the array loops
(python/loops/), a small C library with no Python or numpy ABI. So the wheel
is tagged py3-none-PLATFORM: any CPython 3 from 3.9 on, any numpy from 1.19.

Where the two files come from:
  TOVRAK3_MATH_WHEEL_LIBRARY, TOVRAK3_MATH_WHEEL_LOOPS
      built files to take (the tests and the release pass the files they
      have just built, for Windows too); without them CMake builds both for
      this machine in build/python-library (a checkout's or the sdist's
      `pip install .`).
  TOVRAK3_MATH_WHEEL_PROGRAM
      the built tovrak3-math program for the same platform, to go beside
      them (the console script runs it); needed with the two above.
  TOVRAK3_MATH_WHEEL_PLATFORM
      the wheel's platform tag, such as
      manylinux_2_17_x86_64.manylinux2014_x86_64, win32 or win_amd64 (the
      release's wheels, whose files the tests check against the tag);
      without it, this machine's own tag (linux_x86_64): a wheel built here
      promises nothing about older systems.
The metadata is in pyproject.toml.
"""
import importlib.util
import os
import shutil
import subprocess
import sys

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution
from wheel.bdist_wheel import bdist_wheel

SOURCE_DIR = os.path.dirname(os.path.abspath(__file__))
LIBRARY_VARIABLE = "TOVRAK3_MATH_WHEEL_LIBRARY"
LOOPS_VARIABLE = "TOVRAK3_MATH_WHEEL_LOOPS"
PROGRAM_VARIABLE = "TOVRAK3_MATH_WHEEL_PROGRAM"
PLATFORM_VARIABLE = "TOVRAK3_MATH_WHEEL_PLATFORM"
PLATFORM = os.environ.get(PLATFORM_VARIABLE)


def package_module(name):
    location = importlib.util.spec_from_file_location(name, os.path.join(SOURCE_DIR, "python", "tovrak3_math", name + ".py"))
    module = importlib.util.module_from_spec(location)
    location.loader.exec_module(module)
    return module


def crc_stamp():
    location = importlib.util.spec_from_file_location("crc_stamp", os.path.join(SOURCE_DIR, "tools", "crc_stamp.py"))
    module = importlib.util.module_from_spec(location)
    location.loader.exec_module(module)
    return module


def target_platform():
    """The package's platform as sys.platform names it: the file names inside
    follow it."""
    return "win32" if PLATFORM and PLATFORM.startswith("win") else sys.platform


def built_files():
    """(library file, loops file, program file) to put into the package."""
    library, loops = os.environ.get(LIBRARY_VARIABLE), os.environ.get(LOOPS_VARIABLE)
    program = os.environ.get(PROGRAM_VARIABLE)
    if library and loops and program:
        return library, loops, program
    if library or loops or program:
        sys.exit("setup.py: set %s, %s and %s, or none" % (LIBRARY_VARIABLE, LOOPS_VARIABLE, PROGRAM_VARIABLE))
    if PLATFORM:
        sys.exit("setup.py: a wheel for %s takes built files: set %s and %s" % (PLATFORM, LIBRARY_VARIABLE, LOOPS_VARIABLE))
    build_dir = os.path.join(SOURCE_DIR, "build", "python-library")
    subprocess.run(["cmake", "-S", SOURCE_DIR, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                    "-DTOVRAK3_MATH_BUILD_TESTS=OFF", "-DTOVRAK3_MATH_BUILD_EXAMPLES=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "tovrak3_math", "tovrak3_math_loops", "tovrak3-math", "-j2"],
                   check=True)
    loader = package_module("_loader")
    return (os.path.join(build_dir, "src", loader.library_file_names()[0]),
            os.path.join(build_dir, "python", "loops", loader.loops_file_name()),
            os.path.join(build_dir, "cli", "tovrak3-math"))


class BuildWithLibrary(build_py):
    """The package's Python files, the stamping tool's checks, then the
    library file, the loops and the command line program beside them."""

    def run(self):
        super().run()
        package_dir = os.path.join(self.build_lib, "tovrak3_math")
        shutil.copyfile(os.path.join(SOURCE_DIR, "tools", "crc_stamp.py"), os.path.join(package_dir, "_crc_stamp.py"))
        # The table of cases every build reproduces, to check an installation with.
        shutil.copyfile(os.path.join(SOURCE_DIR, "case_table", "shared_cases.txt"),
                        os.path.join(package_dir, "shared_cases.txt"))
        library, loops, program = (os.path.realpath(path) for path in built_files())
        stamp = crc_stamp()
        try:
            stamp.verify(library)
        except stamp.StampError as error:
            sys.exit("setup.py: %s: %s" % (library, error))
        loader = package_module("_loader")
        platform = target_platform()
        # Bytes only: the library file must stay exactly as stamped.
        program_name = "tovrak3-math.exe" if platform == "win32" else "tovrak3-math"
        for source, name in ((library, loader.library_file_names(platform)[0]), (loops, loader.loops_file_name(platform)),
                             (program, program_name)):
            target = os.path.join(package_dir, name)
            shutil.copyfile(source, target)
            os.chmod(target, 0o755)


class NativeDistribution(Distribution):
    """Native files inside: the package installs as platform-specific
    (platlib, Root-Is-Purelib: false), though it has no Python extension."""

    def has_ext_modules(self):
        return True


class PlatformWheel(bdist_wheel):
    """A wheel for one platform but no particular Python: py3-none-PLATFORM."""

    def get_tag(self):
        return "py3", "none", PLATFORM or super().get_tag()[2]


setup(distclass=NativeDistribution, cmdclass={"build_py": BuildWithLibrary, "bdist_wheel": PlatformWheel})
