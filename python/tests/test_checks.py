import math

import pytest

import tovrak3_math as tm


# measured, reference, tolerance -> passed, deviation
@pytest.mark.parametrize("measured, reference, tolerance, passed, deviation", [
    (1.0000004, 1.0, 4e-7, True, 0.0),
    (2.000001, 2.0, 0.0, False, 1.000000000139778e-06),
    (1.1, 1.0, 0.1, True, 0.10000000000000009),
    (3.5, 1.5, 2.0, True, 2.0),
    (123456789, 123456700, 50, False, 100.0),
    (1001, 1000, 0.999999998, False, 1.0),
    (5.0, 5.0, -0.001, False, 0.0),
    (5.0, 4.0, math.nan, True, 1.0),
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
