"""tovrak3_math for Python: measurement arithmetic for test scripts.

    import tovrak3_math as tm
    volts = tm.translate(10.0, codes)                  # uint16 in, float64 out
    passed, deviation = tm.check_abs(4.2501, 4.25, 0.001)
    passed, tol_text, dev_text = tm.check_percent(10.0, 4.25, 4.2501, 0.25)
    passed, deviations = tm.check_abs(measured_array, reference_array, 0.001)

The checks take scalars or numpy arrays (broadcast as ufuncs do); arrays run
through compiled loops over the library's own exports, large ones on every
core the process may use (threads=, the same results for any number). With
a NaN or an infinity among its inputs a check never passes. The scalar checks need no
numpy; arrays and translate do (pip install "tovrak3_math[arrays]"), and
without it they raise ImportError saying so. The command line is
`tovrak3-math` (or `python3 -m tovrak3_math`).

The shared library is loaded on first use from TOVRAK3_MATH_LIBRARY, from
inside or beside this package, or from the system's library path; when none
holds it, LibraryNotFoundError names every place tried.
"""
from ._checks import check_abs, check_percent
from ._loader import ENVIRONMENT_VARIABLE, LibraryNotFoundError, library_path
from ._translate import translate, translate_float

__version__ = "1.0"

__all__ = [
    "ENVIRONMENT_VARIABLE",
    "LibraryNotFoundError",
    "check_abs",
    "check_percent",
    "library_path",
    "translate",
    "translate_float",
]
