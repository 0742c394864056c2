"""The number grammar of the command line: what is a number, and its exact value."""
import itertools
import random
import struct

import numpy as np
import pytest

from tovrak3_math import decimal_text

NUMBERS = ["0", "-0", "+1", "1.", ".5", "-.5e-3", "1E5", "12.50", "007", "1e-400", "1.7976931348623157e308"]
NOT_NUMBERS = ["", "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1_000", "0x10", "0x1p3", " 1", "1 ", "\t1",
               "1e", "e5", ".", "+", "-", "+-1", "1.2.3", "1e5.5", "1,5", "\u0661", "\uff11", "1\n2", "1e+", "1d5"]
TOO_LARGE = ["1e400", "-1e400", "1.7976931348623159e308", "9" * 400]


@pytest.mark.parametrize("text", NUMBERS)
def test_numbers_read_as_float_reads_them(text):
    assert decimal_text.problem(text) is None
    assert struct.pack("<d", decimal_text.parse(text)) == struct.pack("<d", float(text))


@pytest.mark.parametrize("text", NOT_NUMBERS)
def test_not_numbers(text):
    assert decimal_text.problem(text) == decimal_text.NOT_A_NUMBER
    assert decimal_text.parse_column(["1", text, "2"]) is None
    with pytest.raises(ValueError, match="is not a finite decimal number"):
        decimal_text.parse(text)


@pytest.mark.parametrize("text", TOO_LARGE)
def test_overflowing_literals(text):
    assert decimal_text.problem(text) == decimal_text.OUT_OF_RANGE
    assert decimal_text.parse_column([text]) is None


def strings(alphabet, longest):
    for length in range(1, longest + 1):
        for letters in itertools.product(alphabet, repeat=length):
            yield "".join(letters)


def test_the_column_check_accepts_exactly_the_grammar():
    """The bulk check of a column (its characters, then float()) and the
    grammar agree on every text over the grammar's characters and a few
    others, up to four characters, and on random longer ones."""
    alphabet = "01.eE+-_ ,\n"
    texts = list(strings(alphabet, 4))
    draw = random.Random(17)
    texts += ["".join(draw.choice("0123456789.eE+-") for _ in range(draw.randint(5, 12))) for _ in range(20000)]
    for text in texts:
        assert (decimal_text.parse_column([text]) is None) == (decimal_text.problem(text) is not None), repr(text)


def hard_cases():
    cases = [
        "2.2250738585072011e-308", "2.2250738585072012e-308",      # around the smallest normal
        "4.9406564584124654e-324", "2.4703282292062327e-324",      # the smallest subnormal, below its half
        "2.4703282292062328e-324", "2.4703282292062327208828439643411068618252990130716238221279284125033775364"
        "5101480e-324",                                             # the halfway point to zero and beyond it
        "9007199254740993", "9007199254740993.0000000000000000001", "9007199254740995",   # halfway between 2^53 + k
        "1.00000000000000011102230246251565404236316680908203125",  # exactly halfway between 1 and its successor
        "1.00000000000000011102230246251565404236316680908203124",
        "1.00000000000000011102230246251565404236316680908203126",
        "0.1000000000000000055511151231257827021181583404541015625", "1e23", "8.98846567431158e307",
        "1.7976931348623157e308", "1.7976931348623158e308", "123456789012345678901234567890e-10",
        "0.000000000000000000000000000000000000000000000000000000000000000000001e-240",
    ]
    draw = random.Random(3)
    for _ in range(3000):
        bits = draw.getrandbits(64) & 0x7FEFFFFFFFFFFFFF
        value = struct.unpack("<d", struct.pack("<Q", bits))[0]
        cases.append("%.17e" % value)                                   # 18 digits
        cases.append("%.25e" % value)                                   # far more than needed
        cases.append(repr(value))
    return cases


def test_columns_read_to_the_correctly_rounded_binary64():
    cases = hard_cases()
    values = decimal_text.parse_column(cases)
    expected = np.array([float(case) for case in cases])
    assert values.view(np.uint64).tolist() == expected.view(np.uint64).tolist()
