import ctypes
import math
import struct

import pytest

import tovrak3_math as tm
from tovrak3_math import _loader


# measured, reference, tolerance -> passed, deviation
@pytest.mark.parametrize("measured, reference, tolerance, passed, deviation", [
    (1.0000004, 1.0, 4e-7, True, 0.0),
    (2.000001, 2.0, 0.0, False, 1.000000000139778e-06),
    (1.1, 1.0, 0.1, True, 0.10000000000000009),
    (3.5, 1.5, 2.0, True, 2.0),
    (123456789, 123456700, 50, False, 100.0),
    (1001, 1000, 0.999999998, False, 1.0),
    (5.0, 5.0, -0.001, False, 0.0),
])
def test_check_abs(measured, reference, tolerance, passed, deviation):
    result = tm.check_abs(measured, reference, tolerance)
    assert result == (passed, deviation)
    assert type(result[0]) is bool and type(result[1]) is float


def test_check_abs_is_symmetric():
    assert tm.check_abs(2.0, 2.000001, 0.0) == tm.check_abs(2.000001, 2.0, 0.0)


# norm_value, reference, measured, tolerance -> passed, tolerance text, deviation text
@pytest.mark.parametrize("norm_value, reference, measured, tolerance, expected", [
    (100, 50, 51, 1.5, (True, "   1.5", "    1.0")),
    (100, 50, 48, 1.5, (False, "   1.5", "  -2.0")),
    (-100, 0, 1, 1.5, (True, "   1.5", "  -1.0")),
    (100, 0, 25.25, 25, (True, "    25", "     25")),
    (100, 0, 25.5, 25, (False, "    25", "     26")),
    (100, 0, 3.25, 0.5, (False, "  0.50", "    3.3")),
    (100, 3, 3, 0.00025, (True, "0.00025", " 0.00000")),
    (100, 0, 150, 1.5, (False, "   1.5", ">100.0")),
    (0, 1, 2, 1.5, (False, "   1.5", ">100.0")),
    (0, 1, 0.5, 1.5, (False, "   1.5", "> -100.0")),
    (100, 0, 0.00000025, 0.00005, (True, "5.0e-05", "2.5e-07")),
    (100, 7, 7, 0, (True, "   0.0", "    0.0")),
])
def test_check_percent(norm_value, reference, measured, tolerance, expected):
    result = tm.check_percent(norm_value, reference, measured, tolerance)
    assert result == expected
    assert [type(part) for part in result] == [bool, str, str]


def test_check_percent_takes_numpy_scalars():
    import numpy as np
    assert tm.check_percent(np.float32(100), np.int64(50), np.float64(51), 1.5) == (True, "   1.5", "    1.0")


def library_abs(measured, reference, tolerance):
    """The export's own (verdict, deviation)."""
    deviation = ctypes.c_double()
    verdict = _loader.library().tovrak3Math_povCheckValueAbs(measured, reference, tolerance, ctypes.byref(deviation))
    return verdict, deviation.value


def library_percent(norm_value, reference, measured, tolerance):
    """The export's own (verdict, tolerance text, deviation text)."""
    texts = [ctypes.create_string_buffer(16) for _ in range(2)]
    verdict = _loader.library().tovrak3Math_povCheckValueProc(norm_value, reference, measured, tolerance, *texts)
    return (verdict,) + tuple(text.value.decode("ascii") for text in texts)


def bits(value):
    return struct.pack("<d", value)


# A case each check passes, and every input of it in turn a NaN or an infinity.
NON_FINITE = {"nan": math.nan, "inf": math.inf, "-inf": -math.inf}
ABS_PASSING = (5.0, 5.05, 0.1)
PERCENT_PASSING = (100.0, 50.0, 51.0, 1.5)


def non_finite_cases(passing):
    return [(passing[:i] + (value,) + passing[i + 1:], "%s at %d" % (name, i))
            for i in range(len(passing)) for name, value in NON_FINITE.items()]


# And cases the export alone reports as passes (a NaN deviation, an infinite
# tolerance over no deviation).
ABS_CASES = non_finite_cases(ABS_PASSING) + [((math.inf, math.inf, 0.0), "inf against inf"),
                                             ((-math.inf, -math.inf, 1.0), "-inf against -inf")]
PERCENT_CASES = non_finite_cases(PERCENT_PASSING) + [((100.0, 50.0, 50.0, math.inf), "inf tolerance, equal values")]


def test_the_non_finite_cases_start_from_a_pass_the_library_also_gives_some():
    assert tm.check_abs(*ABS_PASSING)[0] and tm.check_percent(*PERCENT_PASSING)[0]
    # The cases matter: for some the export alone would report a pass.
    assert [i for case, i in ABS_CASES if library_abs(*case)[0] == 0] == [
        "nan at 0", "nan at 1", "nan at 2", "inf at 2", "inf against inf", "-inf against -inf"]
    assert [i for case, i in PERCENT_CASES if library_percent(*case)[0] == 0] == [
        "inf at 0", "-inf at 0", "inf tolerance, equal values"]


@pytest.mark.parametrize("case", [c for c, _ in ABS_CASES], ids=[i for _, i in ABS_CASES])
def test_check_abs_never_passes_a_nan_or_an_infinity(case):
    passed, deviation = tm.check_abs(*case)
    assert passed is False
    assert bits(deviation) == bits(library_abs(*case)[1])


@pytest.mark.parametrize("case", [c for c, _ in PERCENT_CASES], ids=[i for _, i in PERCENT_CASES])
def test_check_percent_never_passes_a_nan_or_an_infinity(case):
    passed, tolerance_text, deviation_text = tm.check_percent(*case)
    assert passed is False
    assert (tolerance_text, deviation_text) == library_percent(*case)[1:]


def test_arrays_never_pass_a_nan_or_an_infinity():
    np = pytest.importorskip("numpy")
    # The passing case first, then each non-finite one: rows of an array.
    rows = np.array([ABS_PASSING] + [case for case, _ in ABS_CASES])
    passed, deviations = tm.check_abs(rows[:, 0], rows[:, 1], rows[:, 2])
    assert passed.tolist() == [True] + [False] * len(ABS_CASES)
    assert [bits(d) for d in deviations.tolist()] == [bits(library_abs(*row)[1]) for row in rows.tolist()]

    rows = np.array([PERCENT_PASSING] + [case for case, _ in PERCENT_CASES])
    passed, tolerance_texts, deviation_texts = tm.check_percent(*rows.T)
    assert passed.tolist() == [True] + [False] * len(PERCENT_CASES)
    expected = [library_percent(*row)[1:] for row in rows.tolist()]
    assert list(zip([t.decode() for t in tolerance_texts.tolist()], [t.decode() for t in deviation_texts.tolist()])) \
        == expected
    # Broadcast: one NaN tolerance for a whole column of values.
    assert not tm.check_abs(np.full(3, 5.0), 5.0, math.nan)[0].any()


# Bad arguments: the function, the argument and its type.
BAD_ARGUMENTS = [
    (tm.check_abs, ("abc", 1, 1), "check_abs: measured must be a number or an array of numbers, not str"),
    (tm.check_abs, (1, 1, None), "check_abs: tolerance must be a number or an array of numbers, not NoneType"),
    (tm.check_abs, (1, 1 + 2j, 1), "check_abs: reference must be a number or an array of numbers, not complex"),
    (tm.check_percent, (b"100", 1, 1, 1),
     "check_percent: norm_value must be a number or an array of numbers, not bytes"),
]


@pytest.mark.parametrize("function, arguments, message", BAD_ARGUMENTS)
def test_bad_arguments_are_named_with_their_type(function, arguments, message):
    with pytest.raises(TypeError) as error:
        function(*arguments)
    assert str(error.value) == message


def test_bad_arrays_are_named_with_their_dtype():
    np = pytest.importorskip("numpy")
    with pytest.raises(TypeError) as error:
        tm.check_percent(100, 1.0, ["1.5"], 0.1)
    assert str(error.value) == ("check_percent: measured must be a number or an array of numbers, "
                                "not a list of dtype <U3")
    with pytest.raises(TypeError) as error:
        tm.check_abs(1.0, np.array([1j]), 0.1)
    assert str(error.value) == ("check_abs: reference must be a number or an array of numbers, "
                                "not an array of dtype complex128")
