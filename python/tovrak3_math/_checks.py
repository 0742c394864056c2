"""Judging measured values against references: absolute and in percent.

Both checks take scalars or whole arrays. When every argument is a Python
or numpy number, one call of the library's export through ctypes judges it
and the results are plain Python bool, float and str. Otherwise arrays and
array-likes broadcast against each other as numpy ufuncs do; the
per-element loop is compiled C (see _array_loops) and calls the same export
of the same loaded library for each element, so every element is exactly
what the scalar call gives.
"""
import ctypes

import numpy as np

from ._array_loops import TEXT_DTYPE, float64_operands, loops, new_output, run
from ._loader import library



# Numbers that take the one-call path; anything else goes through numpy.
_NUMBERS = (int, float, np.integer, np.floating)
# Room for a report text and its zero byte when one call writes it.
_TEXT_BUFFER_SIZE = 16


def _numbers(*arguments):
    # A plain loop: a generator here costs more than the library call.
    for argument in arguments:
        if not isinstance(argument, _NUMBERS):
            return False
    return True


def check_abs(measured, reference, tolerance):
    """Absolute check at seven significant digits.

    Returns (passed, deviation): passed is True when the two values, each
    rounded to seven significant digits, differ by no more than `tolerance`
    (widened by the factor 1.000000001); deviation is their absolute
    difference. For arrays: a bool array and a float64 array of the
    broadcast shape."""
    if _numbers(measured, reference, tolerance):
        deviation = ctypes.c_double()
        verdict = library().tovrak3Math_povCheckValueAbs(
            float(measured), float(reference), float(tolerance), ctypes.byref(deviation))
        return verdict == 0, deviation.value
    inputs = float64_operands((measured, reference, tolerance))
    shape = np.broadcast(*inputs).shape
    passed = new_output(shape, np.bool_)
    deviation = new_output(shape, np.float64)
    compiled = loops()
    run(compiled.check_abs, compiled.check_abs_export, inputs, (passed, deviation))
    if passed.ndim == 0:
        return bool(passed), float(deviation)
    return passed, deviation


def check_percent(norm_value, reference, measured, tolerance):
    """Check with a tolerance in percent of `norm_value`, at the resolution of
    the tolerance's two significant digits.

    Returns (passed, tolerance_text, deviation_text): the texts are the
    right-aligned report texts of the tolerance and of the signed deviation
    in percent, such as "   1.5" and "  -2.0". For arrays: a bool array and
    two arrays of TEXT_DTYPE (byte strings of up to TEXT_WIDTH bytes) of the
    broadcast shape."""
    if _numbers(norm_value, reference, measured, tolerance):
        tolerance_text = ctypes.create_string_buffer(_TEXT_BUFFER_SIZE)
        deviation_text = ctypes.create_string_buffer(_TEXT_BUFFER_SIZE)
        verdict = library().tovrak3Math_povCheckValueProc(
            float(norm_value), float(reference), float(measured), float(tolerance), tolerance_text, deviation_text)
        return verdict == 0, tolerance_text.value.decode("ascii"), deviation_text.value.decode("ascii")
    inputs = float64_operands((norm_value, reference, measured, tolerance))
    shape = np.broadcast(*inputs).shape
    # Each text is one byte string of TEXT_WIDTH bytes: the loop has the
    # library write straight into it.
    passed = new_output(shape, np.bool_)
    tolerance_text = new_output(shape, TEXT_DTYPE)
    deviation_text = new_output(shape, TEXT_DTYPE)
    compiled = loops()
    run(compiled.check_percent, compiled.check_percent_export, inputs, (passed, tolerance_text, deviation_text))
    if passed.ndim == 0:
        return bool(passed), tolerance_text.item().decode("ascii"), deviation_text.item().decode("ascii")
    return passed, tolerance_text, deviation_text
