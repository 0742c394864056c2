"""Whole arrays: every element exactly what the scalar call gives."""
import os
import struct
import warnings

import numpy as np
import pytest

import tovrak3_math as tm
from tovrak3_math import _array_loops

SHARED_CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "case_table", "shared_cases.txt")


def from_bits(text):
    return struct.unpack("<d", struct.pack("<Q", int(text, 16)))[0]


def shared_cases(kind):
    """Rows of one kind from the table every build must reproduce."""
    rows = []
    with open(SHARED_CASES, encoding="ascii") as table:
        for line in table:
            if line.startswith(kind + " "):
                rows.append(line.rstrip("\n").split(" ", 1)[1])
    assert rows
    return rows


def bits(values):
    return np.asarray(values, dtype=np.float64).view(np.uint64)


def test_check_abs_over_the_shared_cases():
    cases = [row.split() for row in shared_cases("abs")]
    measured, reference, tolerance, deviation = (np.array([from_bits(c[i]) for c in cases]) for i in (0, 1, 2, 4))
    verdict = np.array([c[3] == "1" for c in cases])
    passed, deviations = tm.check_abs(measured, reference, tolerance)
    assert passed.dtype == np.bool_ and deviations.dtype == np.float64
    # The library's verdict, except that a NaN or an infinity never passes.
    judged = np.isfinite(measured) & np.isfinite(reference) & np.isfinite(tolerance)
    np.testing.assert_array_equal(passed, ~verdict & judged)
    np.testing.assert_array_equal(bits(deviations), bits(deviation))


def test_check_percent_over_the_shared_cases():
    cases = []
    for row in shared_cases("proc"):
        numbers, tolerance_text, _, deviation_text, _ = row.split('"')
        cases.append(numbers.split() + [tolerance_text, deviation_text])
    arguments = [np.array([from_bits(c[i]) for c in cases]) for i in range(4)]
    passed, tolerance_texts, deviation_texts = tm.check_percent(*arguments)
    assert tolerance_texts.dtype == deviation_texts.dtype == np.dtype("S10")
    judged = np.logical_and.reduce([np.isfinite(a) for a in arguments])
    np.testing.assert_array_equal(passed, np.array([c[4] == "0" for c in cases]) & judged)
    assert tolerance_texts.tolist() == [c[5].encode("ascii") for c in cases]
    assert deviation_texts.tolist() == [c[6].encode("ascii") for c in cases]


def hard_values(random, n):
    """Any bit pattern, NaNs with payloads, infinities, signed zeros,
    subnormals and short decimals over many decades."""
    specials = np.array([0.0, -0.0, np.inf, -np.inf, np.nan, 5e-324, -2.2250738585072014e-308, 1e308,
                         from_bits("7ff0000000000001"), from_bits("fff8000000000bad")])
    short = random.integers(1, 10**5, n) * 10.0 ** random.integers(-30, 30, n)
    any_bits = random.integers(0, 2**64, n, dtype=np.uint64).view(np.float64)
    pick = random.integers(0, 3, n)
    values = np.where(pick == 0, any_bits, short * random.choice([-1, 1], n))
    values[pick == 2] = random.choice(specials, (pick == 2).sum())
    return values


@pytest.fixture(scope="module")
def corpus():
    random = np.random.default_rng(12)
    n = 4000
    norm_value, reference, tolerance = (hard_values(random, n) for _ in range(3))
    # Measured values near the reference as well as anywhere.
    with np.errstate(all="ignore"):
        near = reference * (1 + random.normal(0, 1e-3, n))
    measured = np.where(random.integers(0, 2, n) == 1, hard_values(random, n), near)
    return norm_value, reference, measured, tolerance


def test_check_abs_array_equals_scalar_calls(corpus):
    _, reference, measured, tolerance = corpus
    passed, deviations = tm.check_abs(measured, reference, tolerance)
    scalar = [tm.check_abs(*case) for case in zip(measured.tolist(), reference.tolist(), tolerance.tolist())]
    assert passed.tolist() == [p for p, _ in scalar]
    np.testing.assert_array_equal(bits(deviations), bits([d for _, d in scalar]))


def test_check_percent_array_equals_scalar_calls(corpus):
    norm_value, reference, measured, tolerance = corpus
    passed, tolerance_texts, deviation_texts = tm.check_percent(norm_value, reference, measured, tolerance)
    scalar = [tm.check_percent(*case) for case in zip(*(a.tolist() for a in corpus))]
    assert passed.tolist() == [s[0] for s in scalar]
    assert [t.decode("ascii") for t in tolerance_texts.tolist()] == [s[1] for s in scalar]
    assert [t.decode("ascii") for t in deviation_texts.tolist()] == [s[2] for s in scalar]


# Argument shapes as numpy broadcasts them; every element against its scalar call.
BROADCAST_CASES = {
    "list and scalars": ([1.1, 2.0, 1.0000004], 1.0, 0.1),
    "column against row": (np.array([[1.1], [2.0], [-3.0]]), np.array([1.0, 2.0]), 0.1),
    "tolerance per column": (np.full((2, 3), 1.05), 1.0, [0.01, 0.05, 0.1]),
    "0-d array with an array": (np.array(1.1), [1.0, 1.2], np.array(0.1)),
    "empty": (np.empty((0, 3)), 1.0, 0.1),
    "float32 and integers": (np.array([1.1, 2.5], dtype=np.float32), np.array([1, 2]), np.int8(1)),
    "strided": (np.arange(12.0)[::3], np.arange(4.0), 0.5),
    "Fortran order": (np.asfortranarray(np.arange(6.0).reshape(2, 3)), 2.0, 1.5),
    "reversed": (np.arange(6.0)[::-1], np.linspace(0, 5, 6), np.full(6, 0.5)[::-1]),
    "Python ints beyond int64 and float32": (np.array([1.5, 2.5], dtype=np.float32), 2**70, 2**65),
}


@pytest.mark.parametrize("measured, reference, tolerance", BROADCAST_CASES.values(), ids=BROADCAST_CASES.keys())
def test_checks_broadcast_like_ufuncs(measured, reference, tolerance):
    shape = np.broadcast(measured, reference, tolerance).shape
    elements = [np.broadcast_to(np.asarray(a, dtype=np.float64), shape).ravel().tolist()
                for a in (measured, reference, tolerance)]

    passed, deviations = tm.check_abs(measured, reference, tolerance)
    assert passed.shape == deviations.shape == shape
    expected = [tm.check_abs(*case) for case in zip(*elements)]
    assert list(zip(passed.ravel().tolist(), deviations.ravel().tolist())) == expected

    # The percent check: measured as the norm value too.
    results = tm.check_percent(measured, reference, measured, tolerance)
    assert all(part.shape == shape for part in results)
    expected = [tm.check_percent(m, r, m, t) for m, r, t in zip(*elements)]
    got = zip(results[0].ravel().tolist(), *([t.decode("ascii") for t in part.ravel().tolist()] for part in results[1:]))
    assert list(got) == expected


def test_mismatched_shapes_raise():
    with pytest.raises(ValueError):
        tm.check_abs([1.0, 2.0], [1.0, 2.0, 3.0], 0.1)
    with pytest.raises(ValueError):
        tm.check_percent(100, [1.0, 2.0], [1.0, 2.0, 3.0], 0.1)


@pytest.mark.parametrize("bad", [["1.5"], [1 + 2j], np.array([object()])], ids=["text", "complex", "object"])
def test_non_numbers_raise_type_error(bad):
    with pytest.raises(TypeError):
        tm.check_abs(bad, 1.0, 0.1)
    with pytest.raises(TypeError):
        tm.check_percent(100, 1.0, bad, 0.1)


def test_zero_norm_values_and_nans_raise_no_floating_point_warnings():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        passed, _, deviation_texts = tm.check_percent([0.0, 0.0, np.nan], [1.0, 0.0, 1.0], [2.0, 0.0, 1.0], 1.5)
        tm.check_abs([np.inf, np.nan], [-np.inf, 1.0], 0.1)
    assert deviation_texts[0] == b">100.0"


@pytest.mark.parametrize("layout", ["contiguous", "strided"])
def test_text_rows_hold_the_text_then_zero_bytes_whatever_they_held(corpus, layout):
    """Output rows full of other bytes beforehand, each row's bytes
    contiguous, the rows one after another or apart."""
    arguments = [a[:300] for a in corpus]
    passed, tolerance_texts, deviation_texts = tm.check_percent(*arguments)

    def rows():
        filled = np.full((300, 2), b"\xff" * _array_loops.TEXT_WIDTH, dtype=_array_loops.TEXT_DTYPE)
        return filled[:, 0] if layout == "strided" else np.ascontiguousarray(filled[:, 0])

    outputs = (np.empty(300, np.bool_), rows(), rows())
    compiled = _array_loops.loops()
    _array_loops.run(compiled.check_percent, compiled.check_percent_export, arguments, outputs)
    np.testing.assert_array_equal(outputs[0], passed)
    for rows_written, texts in zip(outputs[1:], (tolerance_texts, deviation_texts)):
        raw = np.ascontiguousarray(rows_written).view(np.uint8).reshape(-1, _array_loops.TEXT_WIDTH)
        assert [bytes(row) for row in raw] == [t.ljust(_array_loops.TEXT_WIDTH, b"\0") for t in texts.tolist()]


# Inputs that numpy casts into its buffers block by block, more blocks than
# one and a last one cut short: every element against its scalar call.
CAST_CASES = {
    "float32": lambda a: a.astype(np.float32),
    "int64": lambda a: (a * 1000).astype(np.int64),
    "big-endian": lambda a: a.astype(">f8"),
    "unaligned": lambda a: np.frombuffer(b"\0" + a.tobytes(), dtype=np.float64, offset=1),
    "list": lambda a: a.tolist(),
}


@pytest.mark.parametrize("convert", CAST_CASES.values(), ids=CAST_CASES.keys())
def test_inputs_numpy_casts_in_blocks(convert):
    n = 2 * _array_loops.BLOCK + 7
    random = np.random.default_rng(3)
    reference = np.round(random.uniform(-100, 100, n), 3)
    measured = convert(reference + np.round(random.normal(0, 0.01, n), 3))
    tolerance = convert(np.full(n, 0.005))
    passed, deviations = tm.check_abs(measured, reference, tolerance)
    cast = [np.asarray(a, dtype=np.float64).tolist() for a in (measured, reference, tolerance)]
    expected = [tm.check_abs(*case) for case in zip(*cast)]
    assert list(zip(passed.tolist(), deviations.tolist())) == expected
    assert True in passed.tolist() and False in passed.tolist()
    texts = tm.check_percent(100.0, reference, measured, tolerance)
    expected = [tm.check_percent(100.0, r, m, t) for m, r, t in zip(*cast)]
    assert list(zip(texts[0].tolist(), *([t.decode() for t in part.tolist()] for part in texts[1:]))) == expected


def test_temporary_inputs_stay_alive_through_the_call():
    """Arrays made inside the call (from lists, by casts) live until the loop
    has read them: numpy 2's pointers keep nothing alive."""
    values = [1.0 + i * 1e-7 for i in range(50000)]
    first = tm.check_abs(values, [1.0] * len(values), 2.5e-3)
    garbage = [np.full(1000, 7.0) for _ in range(100)]  # memory reused, if freed early
    second = tm.check_abs(values, [1.0] * len(values), 2.5e-3)
    del garbage
    np.testing.assert_array_equal(first[1], second[1])
    assert first[1][:2000].tolist() == [tm.check_abs(v, 1.0, 2.5e-3)[1] for v in values[:2000]]


ALL_WORDS = np.arange(65536, dtype=np.uint16)


@pytest.mark.parametrize("function, dtype", [(tm.translate, np.float64), (tm.translate_float, np.float32)])
def test_translate_into_out_equals_one_word_at_a_time(function, dtype):
    out = np.full(65536, np.nan, dtype=dtype)
    assert function(3.3, ALL_WORDS, out=out) is out
    one_at_a_time = np.array([function(3.3, [word])[0] for word in range(65536)], dtype=dtype)
    np.testing.assert_array_equal(out.view(np.uint8), one_at_a_time.view(np.uint8))


def test_translate_into_a_2d_out():
    codes = np.array([[0, 0x1000], [0x3000, 0x3FFF]], dtype=np.uint16)
    out = np.empty((2, 2))
    tm.translate(10.0, codes, out=out)
    np.testing.assert_array_equal(out, [[-10.0, -5.0], [5.0, 9.998779296875]])


BAD_OUTS = {
    "wrong dtype": (lambda: np.empty(4, np.float32), TypeError),
    "wrong shape": (lambda: np.empty(5), ValueError),
    "not contiguous": (lambda: np.empty(8)[::2], ValueError),
    "read-only": (lambda: np.frombuffer(bytes(32), dtype=np.float64), ValueError),
    "a list": (lambda: [0.0] * 4, TypeError),
}


@pytest.mark.parametrize("make_out, error", BAD_OUTS.values(), ids=BAD_OUTS.keys())
def test_translate_refuses_an_out_it_cannot_fill(make_out, error):
    with pytest.raises(error):
        tm.translate(10.0, np.zeros(4, np.uint16), out=make_out())


def test_translate_refuses_an_out_over_its_own_code_words():
    memory = np.zeros(32, dtype=np.uint8)
    codes = memory[:8].view(np.uint16)
    with pytest.raises(ValueError, match="overlaps"):
        tm.translate(10.0, codes, out=memory.view(np.float64)[:4])


@pytest.mark.parametrize("wrap", [float, np.float64, np.float32, np.array], ids=["float", "float64", "float32", "0-d array"])
def test_scalars_stay_scalars(wrap):
    assert tm.check_abs(wrap(1.5), wrap(1.25), wrap(0.25)) == (True, 0.25)
    result = tm.check_percent(wrap(100), wrap(50), wrap(48), wrap(1.5))
    assert result == (False, "   1.5", "  -2.0")
    assert [type(part) for part in result] == [bool, str, str]


def test_translate_float_full_scale_beyond_float32_is_an_infinity_without_warning():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert tm.translate_float(1e300, [0x3FFF])[0] == np.inf
