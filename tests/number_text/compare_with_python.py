"""The command line's number conversions against Python's float() and repr().

    compare_with_python.py [--cases N] [--seed S] [--] PROGRAM [ARGUMENT...]

Draws a corpus with a fixed seed, hands every case to the probe program
(number_text_probe, run as PROGRAM ARGUMENT..., e.g. under an emulator) in
both dialects, the decimal point and the decimal comma, and compares each
answer with Python's: the bits of float(text) for a text of the grammar with
a finite value, a refusal for every other text, and repr() of each value.
Prints the count of cases and the first differences; exit 1 on any.
"""
import argparse
import decimal
import math
import random
import re
import struct
import subprocess
import sys

# The grammar of a number in the files (the point dialect).
NUMBER = re.compile(r"[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")
MAX = sys.float_info.max
SWAP_MARKS = str.maketrans(".,", ",.")

decimal.getcontext().prec = 1200
decimal.getcontext().Emax = 10 ** 6
decimal.getcontext().Emin = -(10 ** 6)


def bits_of(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0]


def double_of(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def expected_parse(text):
    if NUMBER.fullmatch(text) is None:
        return "-"
    value = float(text)
    return "%016x" % bits_of(value) if math.isfinite(value) else "-"


def random_double(rng):
    """Any finite binary64, every exponent equally likely."""
    while True:
        value = double_of(rng.getrandbits(64))
        if math.isfinite(value):
            return value


def exact_text(number, rng):
    """An exact Decimal in one of the layouts a file may hold."""
    layout = rng.randrange(3)
    if layout == 0:
        return "{:e}".format(number)
    if layout == 1:
        return "{:f}".format(number)
    sign, digits, exponent = number.as_tuple()
    return ("-" if sign else "") + "".join(map(str, digits)) + "E" + str(exponent)


def halfway_texts(value, rng):
    """The exact midpoint between a value and its upper neighbour, and texts a
    hair either side of it (a digit appended, or the last digit lowered)."""
    upper = math.nextafter(value, math.inf)
    if not math.isfinite(upper):
        upper_exact = decimal.Decimal(2) ** 1024
    else:
        upper_exact = decimal.Decimal(upper)
    middle = (decimal.Decimal(value) + upper_exact) / 2
    texts = [exact_text(middle, rng)]
    text = "{:e}".format(middle)
    mantissa, exponent = text.split("e")
    if "." not in mantissa:
        mantissa += "."
    texts.append(mantissa + "0000000001e" + exponent)
    lowered = mantissa.rstrip("0")
    if lowered[-1].isdigit() and lowered[-1] != "0":
        texts.append(lowered[:-1] + str(int(lowered[-1]) - 1) + "9999e" + exponent)
    # The midpoint cut to 17 to 25 significant digits, rounded either way.
    for places in (16, 17, 20, 24):
        texts.append("{:.{}e}".format(middle, places))
    return texts


def long_digits(rng):
    """17 to 40 random digits at a random place, from below the subnormals to beyond overflow."""
    count = rng.randint(17, 40)
    digits = str(rng.randint(1, 9)) + "".join(rng.choice("0123456789") for _ in range(count - 1))
    exponent = rng.randint(-345, 310)
    point = rng.randint(0, count)
    text = digits[:point] + "." + digits[point:]
    return rng.choice(("", "-", "+")) + text + "e" + str(exponent - point + rng.choice((0, count)))


def layouts(value, rng):
    """Texts of one value in the forms writers use."""
    texts = [repr(value), "%.17g" % value, "%.17e" % value, "%.20e" % value, "%.25g" % value]
    digits = repr(abs(value))
    if "e" not in digits and "." in digits:
        whole, fraction = digits.split(".")
        sign = "-" if value < 0 or (value == 0 and math.copysign(1, value) < 0) else rng.choice(("", "+"))
        texts.append(sign + whole.lstrip("0") + "." + fraction.rstrip("0"))  # ".5", "5."
        texts.append(sign + "000" + whole + "." + fraction + "000E+0000")
    return texts


# Texts near the grammar: Python's float() takes many of them, the files may not.
FIXED_TEXTS = [
    "", " ", "1 ", " 1", "\t1", "1\r", "+", "-", ".", "e", "e5", ".e5", "1e", "1e+", "1e-", "1E5", "1e+5", "1e-5",
    "+.5", "-.5", "5.", "+5.", "5.e3", ".5e-3", "0", "-0", "+0", "0.0", "-0.0", "00000", "0e999999999999999999999",
    "1e-99999999999999999999", "1e99999999999999999999", "-1e400", "1e308", "1.8e308", "-1.79769313486231581e308",
    "4.9e-324", "2.4703282292062327e-324", "2.4703282292062328e-324", "-2.4703282292062327e-324", "1e-400",
    "inf", "-inf", "Infinity", "nan", "NaN", "-nan", "1_000", "1_0.5", "0x10", "0x1p3", "1e5.5", "1..2", "1.2.3",
    "--1", "+-1", "-+1", "1e+-5", "1e--5", "1,5", "1.5,", ",5", "1e", "1d5", "1f", "1.5f", "\u0661\u0662", "\uff15",
    "\u00bd", "1\u00a0", "\u0660.5", "12\x00", "0" * 400 + "1", "0." + "0" * 340 + "1", "1" * 400,
    "1" + "0" * 308, "1" + "0" * 309, "9" * 309, "." + "0" * 400 + "1e400", "1.7976931348623157e308",
    "1.7976931348623158e308", "1.797693134862315807937289714053e308", "1.7976931348623158079372897140529e308",
    "179769313486231580793728971405301e276", "2.2250738585072011e-308", "2.2250738585072012e-308",
    "2.225073858507201136057409796709131975934819546351645648e-308", "9007199254740993", "9007199254740993.0000000001",
    "1e23", "8.98846567431158e307", "0.1", "1e-4", "1e-5", "1e16", "1e15", "123456789012345678901234567890",
]
ALPHABET = "0123456789.eE+-, xn\t_"


def rounded(whole, bits):
    """A positive integer rounded to `bits` significant bits, ties to even."""
    shift = whole.bit_length() - bits
    if shift <= 0:
        return whole
    kept, rest = whole >> shift, whole & ((1 << shift) - 1)
    half = 1 << (shift - 1)
    if rest > half or (rest == half and kept & 1):
        kept += 1
    return kept << shift


def twice_rounded_products(rng, count):
    """Texts "We P" (W below 2^53, P up to 22: one exact multiplication of
    binary64 values) whose product rounds otherwise when first rounded to the
    x87's 64 bits, the trap of a conversion done in its wider format."""
    texts = []
    while len(texts) < count:
        power, whole = rng.randint(4, 22), rng.randrange(1, 1 << 53)
        product = whole * 10 ** power
        if rounded(product, 53) != rounded(rounded(product, 64), 53):
            texts.append("%de%d" % (whole, power))
    return texts


def parse_cases(rng, count):
    texts = list(FIXED_TEXTS) + twice_rounded_products(rng, 64)
    while len(texts) < count:
        kind = rng.randrange(8)
        if kind == 0:
            texts.extend(layouts(random_double(rng), rng))
        elif kind == 1:
            texts.extend(halfway_texts(random_double(rng), rng))
        elif kind == 2:
            texts.append(long_digits(rng))
        elif kind == 3:
            # Subnormals and their midpoints; the smallest normal numbers.
            value = double_of(rng.getrandbits(rng.choice((4, 20, 52))) | (rng.getrandbits(1) << 63))
            texts.extend(halfway_texts(value, rng) + layouts(value, rng))
        elif kind == 4:
            # The edge of overflow: the largest values, their midpoints, and beyond.
            value = double_of(0x7FEFFFFFFFFFFFFF - rng.getrandbits(rng.choice((2, 10, 30))))
            texts.extend(halfway_texts(value, rng) + layouts(value, rng))
            texts.append("1.797693134862315%de308" % rng.randrange(10 ** 8))
        elif kind == 5:
            # Short decimals with exponents of every size and spelling.
            mantissa = rng.choice(("", "-", "+")) + str(rng.randrange(1, 10 ** rng.randint(1, 17)))
            exponent = rng.randint(-360, 330)
            texts.append(mantissa + rng.choice("eE") + rng.choice(("", "+" if exponent >= 0 else "")) + str(exponent))
            texts.append(mantissa + "e" + ("-" if exponent < 0 else "+") + "0" * rng.randint(0, 30) + str(abs(exponent)))
        elif kind == 6:
            # Integers near 2^53 and beyond, where the fast paths end.
            whole = rng.randrange(2 ** 53 - 2 ** 20, 2 ** 64)
            texts.append(str(whole))
            texts.append(str(whole) + "." + str(rng.randrange(10 ** 6)) + "e" + str(rng.randint(-30, 30)))
        else:
            # Random texts over the grammar's characters and a few others.
            texts.append("".join(rng.choice(ALPHABET) for _ in range(rng.randint(1, 8))))
    return texts


def format_cases(rng, count):
    """(request, expected text) of binary64 and binary32 values."""
    values = [0.0, -0.0, math.inf, -math.inf, math.nan, 5e-324, MAX, -MAX, 2.2250738585072014e-308, 0.1, 0.5]
    for power in range(-330, 310):
        for value in (10.0 ** power if -308 < power < 309 else float("1e%d" % power),):
            values += [value, math.nextafter(value, 0.0), math.nextafter(value, math.inf), -value]
    values += [9999999999999998.0, 1e16 - 2, 1234567890123456.0, 0.00011, 0.000099999, 123.456]
    cases = [("d%016x" % bits_of(value), repr(value)) for value in values]
    while len(cases) < count:
        kind = rng.randrange(4)
        if kind == 0:
            bits = rng.getrandbits(64)
        elif kind == 1:
            bits = bits_of(float(repr(round(rng.uniform(-1e6, 1e6), rng.randint(0, 8)))))
        elif kind == 2:
            bits = rng.getrandbits(52) | (rng.getrandbits(1) << 63)  # subnormal
        else:
            float_bits = rng.getrandbits(32)
            cases.append(("f%08x" % float_bits, repr(struct.unpack("<f", struct.pack("<I", float_bits))[0])))
            continue
        cases.append(("d%016x" % bits, repr(double_of(bits))))
    return cases


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--cases", type=int, default=400000, help="texts to read and values to write, each")
    arguments.add_argument("--seed", type=int, default=20261213)
    arguments.add_argument("program", nargs="+")
    options = arguments.parse_args()
    rng = random.Random(options.seed)

    requests, expected, shown = [], [], []
    for text in parse_cases(rng, options.cases):
        answer = expected_parse(text)
        for mark, spelled in ((".", text), (",", text.translate(SWAP_MARKS))):
            requests.append(b"p" + mark.encode() + spelled.encode("utf-8", "surrogateescape"))
            expected.append(answer)
            shown.append("parse %r with %r" % (spelled, mark))
    for request, text in format_cases(rng, options.cases):
        for mark in ".,":
            requests.append((request[0] + mark + request[1:]).encode())
            expected.append(text.replace(".", mark))
            shown.append("format %s with %r" % (request, mark))

    run = subprocess.run(options.program, input=b"\n".join(requests) + b"\n", stdout=subprocess.PIPE, check=False)
    if run.returncode != 0:
        print("the probe ended with status %d" % run.returncode)
        return 1
    lines = run.stdout.decode("ascii").split("\n")
    print("probe built with", lines[0])
    answers = lines[1:-1]
    if len(answers) != len(requests):
        print("%d answers to %d requests" % (len(answers), len(requests)))
        return 1
    differences = [i for i in range(len(requests)) if answers[i] != expected[i]]
    parses = sum(1 for request in requests if request[:1] == b"p")
    print("%d cases (%d texts read, %d values written, each in both dialects), %d differ from Python"
          % (len(requests), parses, len(requests) - parses, len(differences)))
    for i in differences[:20]:
        print("  %s: %s, Python %s" % (shown[i], answers[i], expected[i]))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
