"""The tests import the package from this source tree; ctest points
TOVRAK3_MATH_LIBRARY at the freshly built library."""
import os
import sys

PYTHON_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, PYTHON_DIR)
