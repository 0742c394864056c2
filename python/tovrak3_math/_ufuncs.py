"""The compiled loops (the `_loops` extension) over the loaded library's
exports, as numpy ufuncs: made once, on first use, from the addresses of the
exports in the library file that the loader chose."""
import collections
import ctypes
import functools

from . import _loops
from ._loader import library

Ufuncs = collections.namedtuple("Ufuncs", "translate translate_float check_abs check_percent")


def _address(function):
    return ctypes.cast(function, ctypes.c_void_p).value


@functools.lru_cache(maxsize=None)
def ufuncs():
    loaded = library()
    return Ufuncs(
        translate=_loops.translate_ufunc(_address(loaded.tovrak3Math_translateResults)),
        translate_float=_loops.translate_float_ufunc(_address(loaded.tovrak3Math_translateResultsFloat)),
        check_abs=_loops.check_abs_ufunc(_address(loaded.tovrak3Math_povCheckValueAbs)),
        check_percent=_loops.check_percent_ufunc(_address(loaded.tovrak3Math_povCheckValueProc)),
    )
