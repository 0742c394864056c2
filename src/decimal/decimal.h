// The decimal core: binary64 values rounded to significant decimal digits,
// read back from them, and the powers of ten the percent check scales by.
//
// Every result is exactly what a correctly rounding printf/scanf pair
// (glibc's) gives for the same value, ties to even included, and
// what glibc's pow(10.0, n) gives for a power of ten; on every platform,
// without the platform's own formatted I/O or libm, which are neither exact
// everywhere nor fast. None of the functions fails, allocates or keeps
// state; every one uses only the call's stack and constant tables.
//
// The rest of this folder is how: significant_digits.cpp the fast paths,
// exact_decimal.h the exact big-integer conversions for the few values the
// fast paths cannot settle, powers_of_ten.h the tables of powers of ten.
#ifndef TOVRAK3_MATH_DECIMAL_H
#define TOVRAK3_MATH_DECIMAL_H

#include <cstdint>

namespace tovrak3 {

// A finite value rounded to a number of significant decimal digits, as
// "%.*e" writes it: sign, digits and the exponent of the first digit.
// (16 bytes in this order, so that it comes back in two registers.)
struct DecimalDigits {
    uint64_t digits;   // exactly as many digits as asked for; 0 for a zero
    int32_t exponent;  // power of ten of the first digit; 0 for a zero
    bool negative;     // the sign bit, so -0 is negative
};

// `value` finite (subnormals included), `significantDigits` from 1 to 7:
// the digits "%.{significantDigits-1}e" writes, rounded to nearest, ties to
// the even digit. A value that rounds up to the next decade (9.9999996 to 7
// digits) gives 10^(n-1) digits with the exponent one higher.
DecimalDigits roundToSignificantDigits(double value, int significantDigits);

// Any value written with seven significant digits ("%.6e") and read back to
// the nearest binary64 ("%lf"), ties to even, with the value's sign (-0 stays
// -0); infinity past the largest finite value. NaN comes back as the default
// quiet NaN with the value's sign, infinities unchanged, as a text round
// trip gives them.
double roundToSevenDigits(double value);

// 10^exponent exactly as glibc's pow(10.0, exponent) gives it, for every
// exponent from -307 up (infinity above 308); 0 below -307, where no caller
// goes. The percent check's scale exponents, 1 minus a rendered exponent,
// all lie in that range.
double powerOfTen(int32_t exponent);

}  // namespace tovrak3

#endif
