"""Judging a measured value against a reference: absolute and in percent."""
import ctypes

from ._loader import library

# Every report text fits in 10 bytes; the spare room costs nothing.
_TEXT_BUFFER_SIZE = 16


def check_abs(measured, reference, tolerance):
    """Absolute check at seven significant digits.

    Returns (passed, deviation): passed is True when the two values, each
    rounded to seven significant digits, differ by no more than `tolerance`
    (widened by the factor 1.000000001); deviation is their absolute
    difference."""
    deviation = ctypes.c_double()
    verdict = library().tovrak3Math_povCheckValueAbs(
        float(measured), float(reference), float(tolerance), ctypes.byref(deviation))
    return verdict == 0, deviation.value


def check_percent(norm_value, reference, measured, tolerance):
    """Check with a tolerance in percent of `norm_value`, at the resolution of
    the tolerance's two significant digits.

    Returns (passed, tolerance_text, deviation_text): the texts are the
    right-aligned report texts of the tolerance and of the signed deviation
    in percent, such as "   1.5" and "  -2.0"."""
    tolerance_text = ctypes.create_string_buffer(_TEXT_BUFFER_SIZE)
    deviation_text = ctypes.create_string_buffer(_TEXT_BUFFER_SIZE)
    verdict = library().tovrak3Math_povCheckValueProc(
        float(norm_value), float(reference), float(measured), float(tolerance),
        tolerance_text, deviation_text)
    return verdict == 0, tolerance_text.value.decode("ascii"), deviation_text.value.decode("ascii")
