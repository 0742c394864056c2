#!/usr/bin/env python3
"""Prints powers_of_ten_bits.inc: 10^-307 to 10^308 as binary64 bit patterns.

Each is the exact power rounded to the nearest binary64, ties to even,
computed with exact rational arithmetic; then the two exponents where glibc's
pow(10, n) on x86-64, which the library's table follows, gives the upper
neighbour instead: 10^23 lies exactly halfway (5^23 has 54 significant bits),
10^210 just below the halfway point. Tests compare with these patterns rather
than with the host's pow, which is not exact everywhere (32-bit x86 glibc's
is one unit off at a dozen exponents).
"""
from fractions import Fraction
import struct

SMALLEST, LARGEST = -307, 308
POW_ROUNDS_UP = (23, 210)


def nearest_bits(value):
    """Bits of the binary64 nearest to a positive normal Fraction, ties to even."""
    exponent = value.numerator.bit_length() - value.denominator.bit_length()
    if Fraction(2) ** exponent > value:
        exponent -= 1
    scaled = value / Fraction(2) ** (exponent - 52)  # in [2^52, 2^53)
    whole, rest = divmod(scaled.numerator, scaled.denominator)
    twice_rest = 2 * rest
    if twice_rest > scaled.denominator or (twice_rest == scaled.denominator and whole % 2 == 1):
        whole += 1
    if whole == 1 << 53:
        whole, exponent = 1 << 52, exponent + 1
    return (exponent + 1023) << 52 | (whole - (1 << 52))


def main():
    print("// 10^n for n from %d to %d as binary64 bit patterns, as glibc's pow gives" % (SMALLEST, LARGEST))
    print("// them on x86-64; written by generate_powers_of_ten_bits.py.")
    for n in range(SMALLEST, LARGEST + 1):
        bits = nearest_bits(Fraction(10) ** n)
        if n in POW_ROUNDS_UP:
            bits += 1
        value = struct.unpack("<d", struct.pack("<Q", bits))[0]
        print("0x%016xULL,  // 10^%d = %s" % (bits, n, float.hex(value)))


if __name__ == "__main__":
    main()
