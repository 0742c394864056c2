"""Builds the Python package with the library file inside it.

The library comes from TOVRAK3_MATH_WHEEL_LIBRARY when that names a built
file (the tests pass the file they have just built); otherwise CMake builds
it in build/python-library. Either way the file goes into the package byte
for byte as built and stamped, and must verify first. The metadata is in
pyproject.toml.
"""
import importlib.util
import os
import shutil
import subprocess
import sys

import numpy
from setuptools import Extension, setup
from setuptools.command.build_py import build_py

SOURCE_DIR = os.path.dirname(os.path.abspath(__file__))
LIBRARY_NAME = "libtovrak3_math.so.1"
PREBUILT_VARIABLE = "TOVRAK3_MATH_WHEEL_LIBRARY"


def crc_stamp():
    location = importlib.util.spec_from_file_location("crc_stamp", os.path.join(SOURCE_DIR, "tools", "crc_stamp.py"))
    module = importlib.util.module_from_spec(location)
    location.loader.exec_module(module)
    return module


def built_library():
    prebuilt = os.environ.get(PREBUILT_VARIABLE)
    if prebuilt:
        return prebuilt
    build_dir = os.path.join(SOURCE_DIR, "build", "python-library")
    subprocess.run(["cmake", "-S", SOURCE_DIR, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "tovrak3_math", "-j2"], check=True)
    return os.path.join(build_dir, "src", LIBRARY_NAME)


class BuildWithLibrary(build_py):
    """The package's Python files, the stamping tool's checks for the command
    line's `verify`, then the library file beside them."""

    def run(self):
        super().run()
        package_dir = os.path.join(self.build_lib, "tovrak3_math")
        shutil.copyfile(os.path.join(SOURCE_DIR, "tools", "crc_stamp.py"), os.path.join(package_dir, "_crc_stamp.py"))
        source = os.path.realpath(built_library())
        stamp = crc_stamp()
        try:
            stamp.verify(source)
        except stamp.StampError as error:
            sys.exit("setup.py: %s: %s" % (source, error))
        target = os.path.join(package_dir, LIBRARY_NAME)
        # Bytes only: the file must stay exactly as stamped.
        shutil.copyfile(source, target)
        os.chmod(target, 0o755)


setup(
    cmdclass={"build_py": BuildWithLibrary},
    ext_modules=[
        Extension(
            "tovrak3_math._loops",
            sources=["python/loops.c"],
            include_dirs=[numpy.get_include()],
            # -g0 after the interpreter's own -g: no paths of the build in the module.
            extra_compile_args=["-std=c11", "-Wall", "-Wextra", "-g0"],
        ),
    ],
)
