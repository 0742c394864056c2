"""Judging measured values against references: absolute and in percent.

Both checks take scalars or whole arrays. When every argument is a Python
or numpy number, one call of the library's export through ctypes judges it
and the results are plain Python bool, float and str; this path needs no
numpy. Otherwise arrays and array-likes broadcast against each other as
numpy ufuncs do; the per-element loop is compiled C (see _array_loops) and
calls the same export of the same loaded library for each element, so every
element is exactly what the scalar call gives. Large arrays are cut into
parts judged by threads side by side (see _threads), with the same results.

What cannot be judged never passes: with a NaN or an infinity among the
inputs, passed is False, whatever the library's verdict (which for the C
interface is "within tolerance" whenever a comparison with a NaN is
unordered). The deviation and the texts stay the library's.
"""
import ctypes
import math

from . import _numpy
from ._loader import library
from ._threads import thread_count

# Numbers that take the one-call path; anything else is an array.
if _numpy.numpy is None:
    _NUMBERS = (int, float)
else:
    _NUMBERS = (int, float, _numpy.numpy.integer, _numpy.numpy.floating)
# Room for a report text and its zero byte when one call writes it.
_TEXT_BUFFER_SIZE = 16


def _numbers(*arguments):
    # A plain loop: a generator here costs more than the library call.
    for argument in arguments:
        if not isinstance(argument, _NUMBERS):
            return False
    return True


def _array_like(argument):
    """A sequence or an array of some library, rather than one value."""
    if isinstance(argument, (str, bytes, bytearray)):
        return False
    return any(hasattr(argument, name) for name in ("__len__", "__iter__", "__array__", "__array_interface__"))


def _refused(function, name, what):
    return TypeError("%s: %s must be a number or an array of numbers, not %s" % (function, name, what))


def _operands(function, names, arguments):
    """The arguments as float64 arrays (a Python number becomes a float64 by
    itself, whatever its size and whichever numpy's rules for Python scalars,
    NEP 50, are). Refused with TypeError naming the argument and its type
    unless numpy casts it to float64 within its kind, as a ufunc's float64
    loop would take it; ImportError when numpy, needed for arrays, is not
    installed."""
    for name, argument in zip(names, arguments):
        if not isinstance(argument, _NUMBERS) and not _array_like(argument):
            raise _refused(function, name, type(argument).__name__)
    np = _numpy.required(function)
    arrays = []
    for name, argument in zip(names, arguments):
        array = np.float64(float(argument)) if type(argument) in (int, float) else np.asarray(argument)
        if not np.can_cast(array.dtype, np.float64, casting="same_kind"):
            what = "an array" if isinstance(argument, np.ndarray) else "a %s" % type(argument).__name__
            raise _refused(function, name, "%s of dtype %s" % (what, array.dtype))
        arrays.append(array)
    return arrays


def check_abs(measured, reference, tolerance, threads=None):
    """Absolute check at seven significant digits.

    Returns (passed, deviation): passed is True when the two values, each
    rounded to seven significant digits, differ by no more than `tolerance`
    (widened by the factor 1.000000001), and False whenever any of the three
    is a NaN or an infinity; deviation is the absolute difference of the
    rounded values, as the library gives it (a NaN or an infinity among
    them too). For arrays (numpy needed): a bool array and a float64 array
    of the broadcast shape.

    `threads`: for arrays, how many threads judge the elements side by side:
    None (the default) for every core this process may use, 1 for the
    calling thread alone. Arrays of fewer than 131,072 elements stay on the
    calling thread. The results are the same for any number."""
    if threads is not None:  # None needs no check: the scalar path pays nothing for it
        threads = thread_count("check_abs", threads)
    if _numbers(measured, reference, tolerance):
        measured, reference, tolerance = float(measured), float(reference), float(tolerance)
        deviation = ctypes.c_double()
        verdict = library().tovrak3Math_povCheckValueAbs(measured, reference, tolerance, ctypes.byref(deviation))
        passed = verdict == 0 and math.isfinite(measured) and math.isfinite(reference) and math.isfinite(tolerance)
        return passed, deviation.value
    inputs = _operands("check_abs", ("measured", "reference", "tolerance"), (measured, reference, tolerance))
    from ._array_loops import empty_output, loops, run
    np = _numpy.numpy
    shape = np.broadcast(*inputs).shape
    passed = empty_output(shape, np.bool_)
    deviation = empty_output(shape, np.float64)
    compiled = loops()
    run(compiled.check_abs, compiled.check_abs_export, inputs, (passed, deviation), threads)
    if passed.ndim == 0:
        return bool(passed), float(deviation)
    return passed, deviation


def check_percent(norm_value, reference, measured, tolerance, threads=None):
    """Check with a tolerance in percent of `norm_value`, at the resolution of
    the tolerance's two significant digits.

    Returns (passed, tolerance_text, deviation_text): passed is False
    whenever any of the four is a NaN or an infinity, else the library's
    verdict; the texts are the library's right-aligned report texts of the
    tolerance and of the signed deviation in percent, such as "   1.5" and
    "  -2.0". For arrays (numpy needed): a bool array and two arrays of
    TEXT_DTYPE (byte strings of up to TEXT_WIDTH bytes) of the broadcast
    shape.

    `threads`: as for check_abs."""
    if threads is not None:  # None needs no check: the scalar path pays nothing for it
        threads = thread_count("check_percent", threads)
    if _numbers(norm_value, reference, measured, tolerance):
        norm_value, reference = float(norm_value), float(reference)
        measured, tolerance = float(measured), float(tolerance)
        tolerance_text = ctypes.create_string_buffer(_TEXT_BUFFER_SIZE)
        deviation_text = ctypes.create_string_buffer(_TEXT_BUFFER_SIZE)
        verdict = library().tovrak3Math_povCheckValueProc(
            norm_value, reference, measured, tolerance, tolerance_text, deviation_text)
        passed = (verdict == 0 and math.isfinite(norm_value) and math.isfinite(reference)
                  and math.isfinite(measured) and math.isfinite(tolerance))
        return passed, tolerance_text.value.decode("ascii"), deviation_text.value.decode("ascii")
    inputs = _operands("check_percent", ("norm_value", "reference", "measured", "tolerance"),
                       (norm_value, reference, measured, tolerance))
    from ._array_loops import TEXT_DTYPE, empty_output, loops, run
    np = _numpy.numpy
    shape = np.broadcast(*inputs).shape
    # Each text is one byte string of TEXT_WIDTH bytes: the loop has the
    # library write straight into it.
    passed = empty_output(shape, np.bool_)
    tolerance_text = empty_output(shape, TEXT_DTYPE)
    deviation_text = empty_output(shape, TEXT_DTYPE)
    compiled = loops()
    run(compiled.check_percent, compiled.check_percent_export, inputs, (passed, tolerance_text, deviation_text),
        threads)
    if passed.ndim == 0:
        return bool(passed), tolerance_text.item().decode("ascii"), deviation_text.item().decode("ascii")
    return passed, tolerance_text, deviation_text
