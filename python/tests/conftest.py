"""The tests import tovrak3_math as installed (scripts/test-python-package.sh
installs the wheel into a fresh virtual environment and sets
TOVRAK3_MATH_TESTS_INSTALLED=1, which makes sure of it). Without that
variable they take whatever `import tovrak3_math` finds, such as the source
tree on PYTHONPATH with TOVRAK3_MATH_LIBRARY set."""
import os
import shutil

import pytest

import tovrak3_math as tm
from tovrak3_math import _loader

SOURCE_PACKAGE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tovrak3_math")


def pytest_configure(config):
    if os.environ.get("TOVRAK3_MATH_TESTS_INSTALLED") == "1":
        if os.path.exists(SOURCE_PACKAGE) and os.path.samefile(_loader.PACKAGE_DIR, SOURCE_PACKAGE):
            raise pytest.UsageError("tovrak3_math was imported from the source tree, not the installed package")
        if os.environ.get(tm.ENVIRONMENT_VARIABLE):
            raise pytest.UsageError("%s is set: the installed package's own library would not be tested"
                                    % tm.ENVIRONMENT_VARIABLE)


@pytest.fixture(scope="session")
def library_file():
    """The library file the package loads: the one inside the installed
    package, or the one TOVRAK3_MATH_LIBRARY names."""
    path = os.environ.get(tm.ENVIRONMENT_VARIABLE) or os.path.join(_loader.PACKAGE_DIR, _loader.FILE_NAMES[0])
    if not os.path.isfile(path):
        pytest.skip("no library file inside the package and %s is not set" % tm.ENVIRONMENT_VARIABLE)
    return path


@pytest.fixture
def package_without_library(tmp_path):
    """A copy of the package without its library file: the folder to put on
    PYTHONPATH for a package that must look elsewhere."""
    copy = tmp_path / "site" / "tovrak3_math"
    shutil.copytree(_loader.PACKAGE_DIR, copy, ignore=shutil.ignore_patterns(*_loader.FILE_NAMES, "__pycache__"))
    return copy
