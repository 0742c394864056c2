// The absolute deviation check: both values at seven significant digits,
// the tolerance widened by a relative margin of 1e-9.
#include <cmath>
#include <limits>

#include "decimal/decimal.h"
#include "tovrak3_math.h"

namespace {

// 1.000000001 rounded to binary64 (3FF0 0000 0044 B830): keeps a tolerance
// that equals a seven-digit decimal difference from failing on the binary
// representation error of that difference.
constexpr double kMarginFactor = 1.000000001;

// The one NaN deviation, 7FF8 0000 0000 0000, as x86 gives it: the
// normalised values carry no payload and the absolute value clears the sign.
// Set here rather than taken from the subtraction, whose NaN (from a NaN
// value or from infinity minus infinity) is each processor's own.
constexpr double kNaNDeviation = std::numeric_limits<double>::quiet_NaN();

}  // namespace

extern "C" int32_t TOVRAK3_MATH_CALL tovrak3Math_povCheckValueAbs(double measured, double reference, double tolerance,
                                                                  double* deviationOut) {
    const double normalisedMeasured = tovrak3::roundToSevenDigits(measured);
    const double normalisedReference = tovrak3::roundToSevenDigits(reference);
    const double difference = normalisedMeasured - normalisedReference;
    const double deviation = std::isnan(difference) ? kNaNDeviation : std::fabs(difference);
    const double limit = tolerance * kMarginFactor;
    // Strict and ordered: equal to the limit passes, a NaN passes.
    const int32_t verdict = limit < deviation ? 1 : 0;
    if (deviationOut != nullptr) {
        *deviationOut = deviation;
    }
    return verdict;
}
