// Decimal rounding of binary64 values, exact on every platform.
//
// Both functions give what a correctly rounding printf/scanf pair gives
// (glibc's), without depending on the platform's own conversions, which
// are not exact everywhere.
#ifndef TOVRAK3_MATH_SIGNIFICANT_DIGITS_H
#define TOVRAK3_MATH_SIGNIFICANT_DIGITS_H

namespace tovrak3 {

// The value written with seven significant digits ("%.6e") and read back to
// the nearest binary64 ("%lf"). NaN comes back as the default quiet NaN with
// the value's sign, infinities unchanged, as a text round trip gives them.
double roundToSevenDigits(double value);

}  // namespace tovrak3

#endif
