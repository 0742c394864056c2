import ctypes.util
import os
import shutil
import subprocess
import sys

import pytest

import tovrak3_math as tm
from tovrak3_math import _loader

BUILT_LIBRARY = os.environ.get(tm.ENVIRONMENT_VARIABLE)
needs_built_library = pytest.mark.skipif(not BUILT_LIBRARY, reason="TOVRAK3_MATH_LIBRARY is not set")


@needs_built_library
def test_environment_variable_wins():
    assert os.path.samefile(tm.library_path(), BUILT_LIBRARY)


def test_environment_variable_naming_a_missing_file_does_not_fall_back(tmp_path):
    missing = str(tmp_path / "nowhere.so")
    with pytest.raises(tm.LibraryNotFoundError) as error:
        _loader.load(_loader.candidates({tm.ENVIRONMENT_VARIABLE: missing}))
    message = str(error.value)
    assert missing in message and tm.ENVIRONMENT_VARIABLE in message
    assert "system" not in message


def run_python(code, **environment_changes):
    """Runs `code` in a fresh interpreter: a library once loaded in this
    process would answer every later lookup by its bare name."""
    environment = {key: value for key, value in os.environ.items() if key != tm.ENVIRONMENT_VARIABLE}
    environment["PYTHONPATH"] = os.path.dirname(_loader.PACKAGE_DIR)
    environment.update(environment_changes)
    return subprocess.run([sys.executable, "-c", code], env=environment, capture_output=True, text=True)


def test_error_names_every_place_tried():
    result = run_python("import tovrak3_math as tm; tm.translate(10.0, [0])", LD_LIBRARY_PATH="")
    assert result.returncode != 0
    message = result.stderr
    assert "LibraryNotFoundError" in message
    for name in _loader.FILE_NAMES:
        assert os.path.join(_loader.PACKAGE_DIR, name) in message
        assert os.path.join(os.path.dirname(_loader.PACKAGE_DIR), name) in message
    assert "system's library path" in message
    assert tm.ENVIRONMENT_VARIABLE in message


def test_a_library_that_is_not_tovrak3_math_is_refused():
    other = ctypes.util.find_library("m")
    if other is None:
        pytest.skip("no other shared library at hand")
    with pytest.raises(tm.LibraryNotFoundError, match="lacks tovrak3Math_translateResults"):
        _loader.load([("test", other)])


@needs_built_library
@pytest.mark.parametrize("folder", ["package", "beside"])
def test_found_next_to_the_package(tmp_path, folder):
    package_dir = tmp_path / "tovrak3_math"
    package_dir.mkdir()
    target = package_dir if folder == "package" else tmp_path
    shutil.copy(BUILT_LIBRARY, target / _loader.FILE_NAMES[0])
    library, path = _loader.load(_loader.candidates({}, str(package_dir)))
    assert path == str(target / _loader.FILE_NAMES[0])
    assert library.tovrak3Math_povCheckValueAbs(1.0, 1.0, 0.0, None) == 0


@needs_built_library
def test_found_on_the_system_library_path():
    result = run_python("import tovrak3_math as tm; print(tm.library_path(), tm.check_abs(1, 1, 0))",
                        LD_LIBRARY_PATH=os.path.dirname(BUILT_LIBRARY))
    assert result.returncode == 0, result.stderr
    assert result.stdout.split(None, 1) == [_loader.FILE_NAMES[0], "(True, 0.0)\n"]
