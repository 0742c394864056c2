// Decimal rounding of binary64 values, exact on every platform.
//
// Both functions give what a correctly rounding printf/scanf pair gives
// (glibc's), ties to even included, without depending on the platform's own
// formatted I/O, which is neither exact everywhere nor fast.
#ifndef TOVRAK3_MATH_SIGNIFICANT_DIGITS_H
#define TOVRAK3_MATH_SIGNIFICANT_DIGITS_H

#include <cstdint>

namespace tovrak3 {

// A finite value rounded to a number of significant decimal digits, as
// "%.*e" writes it: sign, digits and the exponent of the first digit.
struct DecimalDigits {
    bool negative;     // the sign bit, so -0 is negative
    uint64_t digits;   // exactly as many digits as asked for; 0 for a zero
    int32_t exponent;  // power of ten of the first digit; 0 for a zero
};

// `significantDigits` from 1 to 7; `value` finite.
DecimalDigits roundToSignificantDigits(double value, int significantDigits);

// The value written with seven significant digits ("%.6e") and read back to
// the nearest binary64 ("%lf"). NaN comes back as the default quiet NaN with
// the value's sign, infinities unchanged, as a text round trip gives them.
double roundToSevenDigits(double value);

}  // namespace tovrak3

#endif
