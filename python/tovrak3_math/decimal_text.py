"""Decimal numbers as measurement files write them.

A number is an optional sign, digits with an optional fraction (either side
of the point may be empty, not both) and an optional exponent, in ASCII, and
its value lies within binary64's range. Nothing else is one: no NaN or
infinity, no underscores, no blanks around it, no hexadecimal, no digits of
other scripts. Python's float() accepts all of those, so each text is first
held against this grammar and only then converted by float(), which rounds
it correctly to binary64.
"""
import math
import re

import numpy as np

PATTERN = r"[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?"
_NUMBER = re.compile(PATTERN)
# Over the grammar's own characters float() accepts exactly the grammar
# (a test holds the two against each other): a whole column is checked by
# one search for any other character, then converted. The texts are joined
# by commas, which float() refuses within a text.
_OTHER_CHARACTER = re.compile(r"[^0-9.eE+\-,]")

NOT_A_NUMBER = "is not a finite decimal number"
OUT_OF_RANGE = "lies beyond the range of binary64 numbers"


def problem(text):
    """What is wrong with `text` as a number, or None when it is one."""
    if _NUMBER.fullmatch(text) is None:
        return NOT_A_NUMBER
    if not math.isfinite(float(text)):
        return OUT_OF_RANGE
    return None


def parse(text):
    """The binary64 value of a decimal number; ValueError naming the text otherwise."""
    wrong = problem(text)
    if wrong is not None:
        raise ValueError("%r %s" % (text, wrong))
    return float(text)


def parse_column(texts):
    """A float64 array of the values of a sequence of texts, or None when any
    of them is not a number (the caller then looks for the first one)."""
    if _OTHER_CHARACTER.search(",".join(texts)):
        return None
    try:
        values = np.fromiter(map(float, texts), dtype=np.float64, count=len(texts))
    except ValueError:
        return None
    if not np.isfinite(values).all():
        return None
    return values
