// The tolerance's two significant digits and decimal class.
//
// The tolerance is first rendered with three significant digits ("%.2e"),
// then those three are taken to two, rounding half up: 0.1249 renders as
// 1.25e-01 and so becomes 13 units of 0.01, not 12.
#include <cmath>

#include "check_digits.h"
#include "decimal/decimal.h"

namespace tovrak3 {

// Flattened: the rounding's fast path inlined here, where link-time
// optimisation alone would leave it a call (it serves three callers); the
// rare paths stay out of line.
[[gnu::flatten]] ToleranceDigits toleranceDigits(double tolerance) {
    // A NaN or infinite tolerance renders without digits or exponent: it
    // reads as mantissa 0 with exponent 0.
    if (!std::isfinite(tolerance)) {
        return {tolerance, 0, -1, 0};
    }
    const DecimalDigits rendering = roundToSignificantDigits(tolerance, 3);
    // The rendering's "d.dd" read as one number. A negative rendering reads
    // as a sign with no digit after it, so its mantissa is 0, as is zero's.
    const int32_t threeDigits = rendering.negative ? 0 : static_cast<int32_t>(rendering.digits);
    // 995 to 999 give 100 in the same class.
    const int32_t mantissa = (threeDigits + 5) / 10;
    return {tolerance, mantissa, rendering.exponent - 1, static_cast<int32_t>(rendering.digits)};
}

}  // namespace tovrak3
