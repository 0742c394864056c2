"""Converter code words to physical values, in binary64 or binary32.

A translation needs no loop of its own: the library's export takes a whole
block of contiguous code words, so the code words (converted once when they
are not a contiguous uint16 array) and the results go to it in one ctypes
call (in pieces its 32-bit count holds), or large arrays in consecutive
parts that a few threads take side by side (see _threads). Code words and results are numpy
arrays: without numpy a translation raises ImportError saying so.
"""
import ctypes
import functools
import numbers

from . import _numpy
from ._loader import library
from ._threads import parts, run_parts, thread_count

np = _numpy.numpy

# The export's count is an int32.
_LARGEST_CALL = 2**31 - 1
# Code words a thread takes at the least: a translation costs a fraction of
# a nanosecond a word, so a thread, which costs some 100 to 200 us to start
# and join, pays off only over a million words or more.
PART_MIN = 1 << 20


@functools.lru_cache(maxsize=None)
def block_exports():
    """The two translation exports of the loaded library, called with plain
    addresses (an array's .ctypes.data) rather than typed pointers, whose
    making costs more than translating a few thousand words."""
    loaded = library()

    def by_address(function, scale_type):
        prototype = ctypes.CFUNCTYPE(None, scale_type, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int32)
        return prototype(ctypes.cast(function, ctypes.c_void_p).value)

    return (by_address(loaded.tovrak3Math_translateResults, ctypes.c_double),
            by_address(loaded.tovrak3Math_translateResultsFloat, ctypes.c_float))


def code_words(codes, function="translate"):
    """`codes` as a C-contiguous uint16 array, copied only when it must be.

    Values that are not whole numbers from 0 to 65535 raise ValueError rather
    than wrap around; non-numeric data raises TypeError naming `function`,
    the argument and its type.
    """
    array = np.asarray(codes)
    if array.dtype != np.uint16:
        array = _convert(array, codes, function)
    return np.ascontiguousarray(array)


def _convert(array, codes, function):
    if array.dtype.kind not in "iuf":
        if array.ndim == 0 or isinstance(codes, (str, bytes)):
            what = type(codes).__name__
        else:
            what = "%s of dtype %s" % ("an array" if isinstance(codes, np.ndarray) else "a " + type(codes).__name__,
                                       array.dtype)
        raise TypeError("%s: codes must be code words, whole numbers from 0 to 65535, not %s" % (function, what))
    if array.size:
        if array.dtype.kind == "f":
            bad = ~np.isfinite(array) | (array != np.floor(array))
            if bad.any():
                raise ValueError("%s: code word %r at index %s is not a whole number"
                                 % (function, array[bad][0].item(), _first_index(bad)))
        bad = (array < 0) | (array > 65535)
        if bad.any():
            raise ValueError("%s: code word %r at index %s lies outside 0 to 65535"
                             % (function, array[bad][0].item(), _first_index(bad)))
    return array.astype(np.uint16)


def _first_index(mask):
    index = tuple(int(i) for i in np.argwhere(mask)[0])
    return index[0] if len(index) == 1 else index


def _results_array(out, shape, result_type):
    """`out` when it can take the results in place, else a new array (its
    pages mapped in part by part, by the threads that write them)."""
    if out is None:
        from ._array_loops import empty_output
        return empty_output(shape, result_type)
    if not isinstance(out, np.ndarray):
        raise TypeError("out must be a numpy array, not %s" % type(out).__name__)
    if out.dtype != result_type:
        raise TypeError("out must have dtype %s, not %s" % (np.dtype(result_type), out.dtype))
    if out.shape != shape:
        raise ValueError("out has shape %s, the code words %s" % (out.shape, shape))
    if not (out.flags.c_contiguous and out.flags.writeable):
        raise ValueError("out must be a writeable C-contiguous array")
    return out


def _full_scale(function, full_scale):
    """The full scale as a float; TypeError naming it unless it is a real number."""
    if not isinstance(full_scale, numbers.Real):
        raise TypeError("%s: full_scale must be a number, not %s" % (function, type(full_scale).__name__))
    return float(full_scale)


def _translate(function, export, full_scale, codes, out, result_type, threads):
    threads = thread_count(function, threads)
    words = code_words(codes, function)
    results = _results_array(out, words.shape, result_type)
    if out is not None and np.shares_memory(results, words):
        raise ValueError("out overlaps the code words")
    # Both arrays are C-contiguous; `words` and `results`, not the plain
    # addresses, keep the memory alive during the calls.
    words_address, results_address = words.ctypes.data, results.ctypes.data

    def translate_part(start, stop):
        if out is None:
            from ._array_loops import populate_part
            populate_part(results, start, stop)
        for first in range(start, stop, _LARGEST_CALL):
            count = min(stop - first, _LARGEST_CALL)
            export(full_scale, words_address + first * words.itemsize, results_address + first * results.itemsize,
                   count)

    if words.size:
        run_parts(translate_part, parts(words.size, threads, PART_MIN))
    return results


def _float32(full_scale):
    """The full scale rounded once to float32, as C converts it: a finite
    value beyond float32's range becomes an infinity without a warning."""
    with np.errstate(over="ignore"):
        return np.float32(float(full_scale))


def translate(full_scale, codes, out=None, threads=None):
    """Code words (any array-like of whole numbers 0 to 65535) to a numpy
    float64 array of values in the unit of `full_scale`:
    full_scale * (k - 8192) / 8192 with k = code & 0x3FFF, correctly
    rounded. The result has the shape of `codes`. Needs numpy: without it,
    ImportError.

    With `out`, a writeable C-contiguous float64 array of that shape, the
    values are written into it and it is returned; no result array is
    allocated.

    `threads`: how many threads translate the code words side by side: None
    (the default) for every core this process may use, 1 for the calling
    thread alone. Fewer than 2,097,152 code words stay on the calling thread.
    The results are the same for any number."""
    full_scale = _full_scale("translate", full_scale)
    _numpy.required("translate")
    return _translate("translate", block_exports()[0], full_scale, codes, out, np.float64, threads)


def translate_float(full_scale, codes, out=None, threads=None):
    """As translate, in float32: `full_scale` is first rounded to float32 and
    each value rounded once to float32. `out`, when given, is float32."""
    full_scale = _full_scale("translate_float", full_scale)
    _numpy.required("translate_float")
    return _translate("translate_float", block_exports()[1], float(_float32(full_scale)), codes, out, np.float32,
                      threads)
