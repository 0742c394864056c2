import ctypes.util
import os
import shutil
import subprocess
import sys

import pytest

import tovrak3_math as tm
from tovrak3_math import _array_loops, _loader


def run_python(code, pythonpath=None, **environment_changes):
    """Runs `code` in a fresh interpreter: a library once loaded in this
    process would answer every later lookup by its bare name."""
    environment = {key: value for key, value in os.environ.items() if key != tm.ENVIRONMENT_VARIABLE}
    if pythonpath is not None:
        environment["PYTHONPATH"] = str(pythonpath)
    environment.update(environment_changes)
    return subprocess.run([sys.executable, "-c", code], env=environment, capture_output=True, text=True)


def test_the_package_loads_its_own_library_or_the_named_one(library_file):
    assert os.path.samefile(tm.library_path(), library_file)


def test_environment_variable_wins_over_the_package_library(tmp_path, library_file):
    chosen = tmp_path / "chosen.so"
    shutil.copy(library_file, chosen)
    result = run_python("import tovrak3_math as tm; print(tm.library_path(), tm.check_abs(1, 1, 0),"
                        " tm.check_abs([1.0, 2.0], 1, 0)[0].tolist(), tm.translate(10, [0x2000]).tolist())",
                        **{tm.ENVIRONMENT_VARIABLE: str(chosen)})
    assert result.returncode == 0, result.stderr
    assert result.stdout == "%s (True, 0.0) [True, False] [0.0]\n" % chosen


def test_environment_variable_naming_a_missing_file_does_not_fall_back(tmp_path):
    missing = str(tmp_path / "nowhere.so")
    with pytest.raises(tm.LibraryNotFoundError) as error:
        _loader.load(_loader.candidates({tm.ENVIRONMENT_VARIABLE: missing}))
    message = str(error.value)
    assert missing in message and tm.ENVIRONMENT_VARIABLE in message
    assert "system" not in message


def test_error_names_every_place_tried(package_without_library):
    result = run_python("import tovrak3_math as tm; tm.translate(10.0, [0])",
                        pythonpath=package_without_library.parent, LD_LIBRARY_PATH="")
    assert result.returncode != 0
    message = result.stderr
    assert "LibraryNotFoundError" in message
    for name in _loader.FILE_NAMES:
        assert os.path.join(str(package_without_library), name) in message
        assert os.path.join(str(package_without_library.parent), name) in message
    assert "system's library path" in message
    assert tm.ENVIRONMENT_VARIABLE in message


def test_a_library_that_is_not_tovrak3_math_is_refused():
    other = ctypes.util.find_library("m")
    if other is None:
        pytest.skip("no other shared library at hand")
    with pytest.raises(tm.LibraryNotFoundError, match="lacks tovrak3Math_translateResults"):
        _loader.load([("test", other)])


# The platforms a wheel is built for, as sys.platform names them: the
# choice of file names and places runs here on Linux for Windows too.
PLATFORMS = {
    "linux": (("libtovrak3_math.so.1", "libtovrak3_math.so"), "libtovrak3_math_loops.so"),
    "win32": (("tovrak3_math.dll",), "tovrak3_math_loops.dll"),
}


@pytest.mark.parametrize("platform", PLATFORMS)
def test_file_names_of_each_platform(platform):
    library_names, loops_name = PLATFORMS[platform]
    assert _loader.library_file_names(platform) == library_names
    assert _loader.loops_file_name(platform) == loops_name


@pytest.mark.parametrize("platform", PLATFORMS)
def test_places_in_order_on_each_platform(tmp_path, platform):
    package_dir = str(tmp_path / "site" / "tovrak3_math")
    library_names = PLATFORMS[platform][0]
    places = _loader.candidates({}, package_dir, platform)
    assert places == ([("the package's folder", os.path.join(package_dir, name)) for name in library_names]
                      + [("beside the package", os.path.join(str(tmp_path / "site"), name)) for name in library_names]
                      + [("the system's library path", name) for name in library_names])
    chosen = str(tmp_path / "chosen")
    assert _loader.candidates({tm.ENVIRONMENT_VARIABLE: chosen}, package_dir, platform) == \
        [(tm.ENVIRONMENT_VARIABLE, chosen)]


@pytest.mark.parametrize("platform", PLATFORMS)
@pytest.mark.parametrize("folder", ["package", "beside"])
def test_found_next_to_the_package(tmp_path, library_file, folder, platform):
    """The Linux library file under each platform's name: the loader goes by
    the name, the system's loader by the contents."""
    package_dir = tmp_path / "tovrak3_math"
    package_dir.mkdir()
    target = package_dir if folder == "package" else tmp_path
    name = _loader.library_file_names(platform)[0]
    shutil.copy(library_file, target / name)
    library, path = _loader.load(_loader.candidates({}, str(package_dir), platform))
    assert path == str(target / name)
    assert library.tovrak3Math_povCheckValueAbs(1.0, 1.0, 0.0, None) == 0


@pytest.mark.parametrize("platform", PLATFORMS)
def test_loops_come_from_the_package_folder_by_absolute_path(tmp_path, platform):
    package_dir = tmp_path / "tovrak3_math"
    package_dir.mkdir()
    name = _loader.loops_file_name(platform)
    shutil.copy(os.path.join(_loader.PACKAGE_DIR, _loader.LOOPS_FILE_NAME), package_dir / name)
    path = _array_loops.loops_path(str(package_dir), platform)
    assert path == str(package_dir / name) and os.path.isabs(path)
    check_abs, check_percent, _ = _array_loops.load_loops(path)
    assert check_abs.argtypes[0] is ctypes.c_void_p


def test_missing_loops_are_named_in_the_error(tmp_path):
    with pytest.raises(tm.LibraryNotFoundError, match="array loops .*nowhere"):
        _array_loops.load_loops(str(tmp_path / "nowhere" / _loader.LOOPS_FILE_NAME))


def test_found_on_the_system_library_path(tmp_path, library_file, package_without_library):
    system = tmp_path / "system"
    system.mkdir()
    shutil.copy(library_file, system / _loader.FILE_NAMES[0])
    result = run_python("import tovrak3_math as tm; print(tm.library_path(), tm.check_abs(1, 1, 0))",
                        pythonpath=package_without_library.parent, LD_LIBRARY_PATH=str(system))
    assert result.returncode == 0, result.stderr
    assert result.stdout.split(None, 1) == [_loader.FILE_NAMES[0], "(True, 0.0)\n"]
