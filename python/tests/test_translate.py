import numpy as np
import pytest

import tovrak3_math as tm
from tovrak3_math._translate import code_words

ALL_WORDS = np.arange(65536, dtype=np.uint16)


def expected_float64(full_scale, words):
    """full_scale * (k - 8192) / 8192 with one rounding: (k - 8192) / 8192 is exact."""
    k = (np.asarray(words, dtype=np.uint16) & 0x3FFF).astype(np.float64)
    return np.float64(full_scale) * (k * 2.0**-13 - 1.0)


def expected_float32(full_scale, words):
    """The product of a float32 scale and a 14-bit step is exact in float64."""
    return expected_float64(np.float64(np.float32(full_scale)), words).astype(np.float32)


@pytest.mark.parametrize("full_scale", [10.0, -10.0, 0.1, 3.3, 1e-300, 1e300])
def test_translate_every_code_word_bit_exact(full_scale):
    results = tm.translate(full_scale, ALL_WORDS)
    assert results.dtype == np.float64
    np.testing.assert_array_equal(results.view(np.uint64), expected_float64(full_scale, ALL_WORDS).view(np.uint64))


@pytest.mark.parametrize("full_scale", [10.0, -10.0, 0.1, 3.3])
def test_translate_float_every_code_word_bit_exact(full_scale):
    results = tm.translate_float(full_scale, ALL_WORDS)
    assert results.dtype == np.float32
    np.testing.assert_array_equal(results.view(np.uint32), expected_float32(full_scale, ALL_WORDS).view(np.uint32))


@pytest.mark.parametrize("word, volts", [
    (0x0000, -10.0), (0x1000, -5.0), (0x2000, 0.0), (0x2001, 0.001220703125),
    (0x3FFF, 9.998779296875), (0xC000, -10.0), (0xFFFF, 9.998779296875),
])
def test_known_code_words_at_ten_volts(word, volts):
    assert tm.translate(10.0, [word])[0] == volts
    assert tm.translate_float(10.0, [word])[0] == np.float32(volts)


def test_one_rounding_bit_patterns():
    results = tm.translate(0.1, [0x3FFF, 0x0805])
    assert [hex(v) for v in results.view(np.uint64)] == ["0x3fb998cccccccccd", "0xbfb32f3333333333"]
    assert tm.translate_float(np.float32(0.1), [0x3FFF]).view(np.uint32)[0] == 0x3DCCC667


def test_signed_zero_follows_full_scale():
    assert np.signbit(tm.translate(-10.0, [0x2000])[0])
    assert not np.signbit(tm.translate(10.0, [0x2000])[0])


# Array-likes of every sort: the values and the shape come through unchanged.
@pytest.mark.parametrize("codes", [
    [0, 8192, 16383, 65535],
    (0, 8192, 16383, 65535),
    np.array([0, 8192, 16383, 65535], dtype=np.int64),
    np.array([0, 8192, 16383, 65535], dtype=np.uint32),
    np.array([0.0, 8192.0, 16383.0, 65535.0]),
    np.array([0, 8192, 16383, 65535], dtype=">u2"),
    np.array([0, 99, 8192, 99, 16383, 99, 65535, 99], dtype=np.uint16)[::2],
    np.array([[0, 8192], [16383, 65535]], dtype=np.uint16).T.T,
    np.asfortranarray(np.array([[0, 8192], [16383, 65535]], dtype=np.uint16)),
], ids=["list", "tuple", "int64", "uint32", "float64 whole", "big-endian", "strided", "2-D", "Fortran order"])
def test_array_likes(codes):
    results = tm.translate(10.0, codes)
    assert results.shape == np.shape(codes)
    np.testing.assert_array_equal(results.reshape(-1), expected_float64(10.0, np.asarray(codes, dtype=np.float64).reshape(-1).astype(np.uint16)))


def test_fortran_order_keeps_element_positions():
    codes = np.asfortranarray(np.array([[0x0000, 0x1000], [0x3000, 0x3FFF]], dtype=np.uint16))
    np.testing.assert_array_equal(tm.translate(10.0, codes), [[-10.0, -5.0], [5.0, 9.998779296875]])


def test_empty_block():
    assert tm.translate(10.0, []).shape == (0,)
    assert tm.translate_float(10.0, np.empty(0, dtype=np.uint16)).dtype == np.float32


@pytest.mark.parametrize("codes, error", [
    ([-1], ValueError),
    ([65536], ValueError),
    (np.array([0, 70000], dtype=np.int64), ValueError),
    ([1.5], ValueError),
    ([float("nan")], ValueError),
    ([float("inf")], ValueError),
    (["8192"], TypeError),
    ([True, False], TypeError),
    ([1 + 2j], TypeError),
])
def test_bad_code_words_raise_instead_of_wrapping(codes, error):
    with pytest.raises(error):
        tm.translate(10.0, codes)
    with pytest.raises(error):
        tm.translate_float(10.0, codes)


def test_error_names_the_offending_word():
    with pytest.raises(ValueError, match=r"^translate: code word 70000 at index 2 lies outside 0 to 65535$"):
        tm.translate(10.0, [1, 2, 70000, 4])


# Bad arguments: the function, the argument and its type.
@pytest.mark.parametrize("function, arguments, message", [
    (tm.translate, ("10", [0]), "translate: full_scale must be a number, not str"),
    (tm.translate_float, (None, [0]), "translate_float: full_scale must be a number, not NoneType"),
    (tm.translate, (10.0, "8192"), "translate: codes must be code words, whole numbers from 0 to 65535, not str"),
    (tm.translate, (10.0, ["8192"]),
     "translate: codes must be code words, whole numbers from 0 to 65535, not a list of dtype <U4"),
    (tm.translate_float, (10.0, np.array([1j])),
     "translate_float: codes must be code words, whole numbers from 0 to 65535, not an array of dtype complex128"),
], ids=["full scale text", "full scale None", "codes text", "codes list of texts", "codes complex"])
def test_bad_arguments_are_named_with_their_type(function, arguments, message):
    with pytest.raises(TypeError) as error:
        function(*arguments)
    assert str(error.value) == message


def test_contiguous_uint16_is_passed_without_a_copy():
    codes = np.arange(10, dtype=np.uint16)
    assert code_words(codes) is codes


def test_strided_input_is_copied_once_and_left_untouched():
    base = np.arange(20, dtype=np.uint16)
    view = base[::2]
    before = base.copy()
    words = code_words(view)
    assert words.flags.c_contiguous and not np.shares_memory(words, base)
    tm.translate(10.0, view)
    np.testing.assert_array_equal(base, before)


def test_read_only_input_is_accepted():
    codes = np.arange(16, dtype=np.uint16)
    codes.flags.writeable = False
    np.testing.assert_array_equal(tm.translate(10.0, codes), expected_float64(10.0, codes))
