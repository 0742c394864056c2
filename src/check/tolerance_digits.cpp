// The tolerance's two significant digits and decimal class.
//
// The tolerance is first rendered with three significant digits ("%.2e"),
// then those three are taken to two, rounding half up: 0.1249 renders as
// 1.25e-01 and so becomes 13 units of 0.01, not 12.
#include <charconv>
#include <cmath>

#include "check_digits.h"

namespace tovrak3 {

namespace {

// The exponent that follows the letter e of a "%.2e" rendering.
int32_t renderedExponent(const char* letterE) {
    const char* digits = letterE + 1;
    const bool negative = *digits == '-';
    ++digits;  // the exponent always carries its sign
    int32_t magnitude = 0;
    while (*digits >= '0' && *digits <= '9') {
        magnitude = magnitude * 10 + (*digits - '0');
        ++digits;
    }
    return negative ? -magnitude : magnitude;
}

}  // namespace

ToleranceDigits toleranceDigits(double tolerance) {
    // A NaN or infinite tolerance renders without digits or exponent: it
    // reads as mantissa 0 with exponent 0.
    if (!std::isfinite(tolerance)) {
        return {tolerance, 0, -1};
    }
    char rendering[32];
    char* end =
        std::to_chars(rendering, rendering + sizeof rendering - 1, tolerance, std::chars_format::scientific, 2).ptr;
    *end = '\0';

    const bool negative = rendering[0] == '-';
    const char* letterE = end;
    while (*letterE != 'e') {
        --letterE;
    }
    const int32_t exponent = renderedExponent(letterE);

    // "d.dd": the three digits as one number. A negative rendering reads as
    // a sign with no digit after it, so its mantissa is 0, as is zero's.
    const int32_t threeDigits = negative ? 0 : (rendering[0] - '0') * 100 + (rendering[2] - '0') * 10 + (rendering[3] - '0');
    // 995 to 999 give 100 in the same class.
    const int32_t mantissa = (threeDigits + 5) / 10;
    return {tolerance, mantissa, exponent - 1};
}

}  // namespace tovrak3
