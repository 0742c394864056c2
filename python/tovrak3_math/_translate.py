"""Converter code words to physical values, in binary64 or binary32.

A translation needs no loop of its own: the library's export takes a whole
block of contiguous code words, so the code words (converted once when they
are not a contiguous uint16 array) and the results go to it in one ctypes
call (in pieces its 32-bit count holds).
"""
import ctypes

import numpy as np

from ._loader import library

# The export's count is an int32.
_LARGEST_CALL = 2**31 - 1
_uint16_p = ctypes.POINTER(ctypes.c_uint16)


def code_words(codes):
    """`codes` as a C-contiguous uint16 array, copied only when it must be.

    Values that are not whole numbers from 0 to 65535 raise ValueError rather
    than wrap around; non-numeric data raises TypeError.
    """
    array = np.asarray(codes)
    if array.dtype != np.uint16:
        array = _convert(array)
    return np.ascontiguousarray(array)


def _convert(array):
    if array.dtype.kind not in "iuf":
        raise TypeError("code words must be integers from 0 to 65535, not dtype %s" % array.dtype)
    if array.size:
        if array.dtype.kind == "f":
            bad = ~np.isfinite(array) | (array != np.floor(array))
            if bad.any():
                raise ValueError("code word %r at index %s is not a whole number"
                                 % (array[bad][0].item(), _first_index(bad)))
        bad = (array < 0) | (array > 65535)
        if bad.any():
            raise ValueError("code word %r at index %s lies outside 0 to 65535"
                             % (array[bad][0].item(), _first_index(bad)))
    return array.astype(np.uint16)


def _first_index(mask):
    index = tuple(int(i) for i in np.argwhere(mask)[0])
    return index[0] if len(index) == 1 else index


def _results_array(out, shape, result_type):
    """`out` when it can take the results in place, else a new array."""
    if out is None:
        return np.empty(shape, dtype=result_type)
    if not isinstance(out, np.ndarray):
        raise TypeError("out must be a numpy array, not %s" % type(out).__name__)
    if out.dtype != result_type:
        raise TypeError("out must have dtype %s, not %s" % (np.dtype(result_type), out.dtype))
    if out.shape != shape:
        raise ValueError("out has shape %s, the code words %s" % (out.shape, shape))
    if not (out.flags.c_contiguous and out.flags.writeable):
        raise ValueError("out must be a writeable C-contiguous array")
    return out


def _translate(export, full_scale, codes, out, result_type, result_pointer):
    words = code_words(codes)
    results = _results_array(out, words.shape, result_type)
    if out is not None and np.shares_memory(results, words):
        raise ValueError("out overlaps the code words")
    # Flat views of both (C-contiguous, so no copies); they, not the
    # pointers, keep the memory alive during the calls.
    flat_words, flat_results = words.reshape(-1), results.reshape(-1)
    for start in range(0, flat_words.size, _LARGEST_CALL):
        words_piece = flat_words[start:start + _LARGEST_CALL]
        results_piece = flat_results[start:start + _LARGEST_CALL]
        export(full_scale, words_piece.ctypes.data_as(_uint16_p), results_piece.ctypes.data_as(result_pointer),
               words_piece.size)
    return results


def _float32(full_scale):
    """The full scale rounded once to float32, as C converts it: a finite
    value beyond float32's range becomes an infinity without a warning."""
    with np.errstate(over="ignore"):
        return np.float32(float(full_scale))


def translate(full_scale, codes, out=None):
    """Code words (any array-like of whole numbers 0 to 65535) to float64
    values in the unit of `full_scale`: full_scale * (k - 8192) / 8192 with
    k = code & 0x3FFF, correctly rounded. The result has the shape of `codes`.

    With `out`, a writeable C-contiguous float64 array of that shape, the
    values are written into it and it is returned; no result array is
    allocated."""
    return _translate(library().tovrak3Math_translateResults, float(full_scale), codes, out, np.float64,
                      ctypes.POINTER(ctypes.c_double))


def translate_float(full_scale, codes, out=None):
    """As translate, in float32: `full_scale` is first rounded to float32 and
    each value rounded once to float32. `out`, when given, is float32."""
    return _translate(library().tovrak3Math_translateResultsFloat, float(_float32(full_scale)), codes, out, np.float32,
                      ctypes.POINTER(ctypes.c_float))
