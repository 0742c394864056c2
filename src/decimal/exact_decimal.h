// Exact conversions between binary64 and short decimals, for the few values
// the fast paths cannot settle: those at or next to a decimal tie, and those
// of the far decades and the subnormal range. Big-integer arithmetic on the
// call's stack; slow, rare and correct.
#ifndef TOVRAK3_MATH_EXACT_DECIMAL_H
#define TOVRAK3_MATH_EXACT_DECIMAL_H

#include <cstdint>

namespace tovrak3 {

// `magnitude` (finite, above zero) rounded to `significantDigits` (1 to 7)
// decimal digits, to nearest with ties to even, as "%.*e" writes it: the
// digits as one whole number and the power of ten of the first digit.
struct ExactDigits {
    uint64_t digits;
    int32_t exponent;
};
ExactDigits exactDigits(double magnitude, int significantDigits);

// digits * 10^decimalExponent (up to 19 digits, decimalExponent from -330
// to 310) rounded to the nearest binary64, ties to even, as "%lf" reads it:
// infinity past the largest value, zero below half the smallest.
double exactDecimalToDouble(uint64_t digits, int32_t decimalExponent);

}  // namespace tovrak3

#endif
