"""The .tar.gz CPack makes: what it holds, and that what it holds works.
(The Debian packages: scripts/check-linux-packages.sh on a release folder.)

Run by ctest with CPACK_COMMAND, CPACK_CONFIG, PACKAGE_OUTPUT_DIR,
CRC_STAMP and LIBRARY_FILE_NAME in the environment.
"""
import os
import shutil
import subprocess
import sys
import tarfile

import pytest

LIBDIR = os.environ.get("INSTALL_LIBDIR", "lib")


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs)


@pytest.fixture(scope="module")
def output_dir():
    """Makes the .tar.gz once for the whole module."""
    directory = os.environ["PACKAGE_OUTPUT_DIR"]
    shutil.rmtree(directory, ignore_errors=True)
    run(os.environ["CPACK_COMMAND"], "--config", os.environ["CPACK_CONFIG"], "-B", directory)
    return directory


def only_file(directory, suffix):
    found = [name for name in os.listdir(directory) if name.endswith(suffix)]
    assert len(found) == 1, "expected one %s archive in %s, found %s" % (suffix, directory, found)
    return os.path.join(directory, found[0])


def unpack_tar_gz(directory, target):
    with tarfile.open(only_file(directory, ".tar.gz")) as archive:
        archive.extractall(target)
    (top,) = os.listdir(target)
    return os.path.join(target, top)


@pytest.fixture
def unpacked_prefix(output_dir, tmp_path):
    """The install prefix as it lies inside the archive."""
    return unpack_tar_gz(output_dir, str(tmp_path))


@pytest.mark.parametrize("path", [
    "include/tovrak3_math.h",
    LIBDIR + "/cmake/tovrak3_math/tovrak3_mathConfig.cmake",
    LIBDIR + "/cmake/tovrak3_math/tovrak3_mathConfigVersion.cmake",
    LIBDIR + "/cmake/tovrak3_math/tovrak3_mathTargets.cmake",
    LIBDIR + "/pkgconfig/tovrak3_math.pc",
    LIBDIR + "/libtovrak3_math.so",
    LIBDIR + "/libtovrak3_math.so.1",
    "share/doc/tovrak3-math/copyright",
    "share/doc/tovrak3-math/README.md",
])
def test_archive_holds(unpacked_prefix, path):
    assert os.path.exists(os.path.join(unpacked_prefix, path))


def test_packaged_library_verifies_its_crc32(unpacked_prefix):
    library = os.path.join(unpacked_prefix, LIBDIR, os.environ["LIBRARY_FILE_NAME"])
    result = subprocess.run([sys.executable, os.environ["CRC_STAMP"], "verify", library],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr


def test_packaged_library_is_stripped(unpacked_prefix):
    library = os.path.join(unpacked_prefix, LIBDIR, os.environ["LIBRARY_FILE_NAME"])
    assert ".symtab" not in run("readelf", "-S", "-W", library).stdout


def test_pkg_config_file_follows_the_unpacked_tree(unpacked_prefix):
    environment = dict(os.environ, PKG_CONFIG_PATH=os.path.join(unpacked_prefix, LIBDIR, "pkgconfig"))
    cflags = run("pkg-config", "--cflags", "tovrak3_math", env=environment).stdout.split()
    assert len(cflags) == 1 and cflags[0].startswith("-I")
    assert os.path.isfile(os.path.join(cflags[0][2:], "tovrak3_math.h"))
    libdir = run("pkg-config", "--variable=libdir", "tovrak3_math", env=environment).stdout.strip()
    assert os.path.samefile(libdir, os.path.join(unpacked_prefix, LIBDIR))


def test_the_command_line_program_of_the_tar_gz(output_dir, tmp_path):
    """bin/tovrak3-math of the unpacked .tar.gz passes the program's tests
    with its own library (../lib/) and no Python, nor anything, on its PATH."""
    prefix = unpack_tar_gz(output_dir, str(tmp_path / "unpacked"))
    program = os.path.join(prefix, "bin", "tovrak3-math")
    assert os.access(program, os.X_OK)
    environment = dict(os.environ, TOVRAK3_MATH_PROGRAM=program)
    environment.pop("TOVRAK3_MATH_LIBRARY", None)
    environment.pop("TOVRAK3_MATH_PROGRAM_RUNNER", None)
    tests = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "command_line")
    result = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", tests],
                            capture_output=True, text=True, env=environment, cwd=str(tmp_path))
    assert result.returncode == 0, result.stdout[-3000:]
    version = run(program, "--version", env=dict(environment, PATH="/nonexistent")).stdout
    assert version.startswith("tovrak3-math 1.0: library %s CRC32=" % os.path.join(prefix, LIBDIR,
                                                                                  "libtovrak3_math.so.1"))
