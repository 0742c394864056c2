// The percent-of-value check's count, verdict and reduction to two digits.
#include "check_digits.h"
#include "decimal/decimal.h"

namespace tovrak3 {

namespace {

// Beyond this a count does not fit in 32 bits (2^31).
constexpr double kCountLimit = 2147483648.0;
// The verdict compares the count with the mantissa plus this addend; both are
// whole numbers, so a count equal to the mantissa passes.
constexpr double kComparisonAddend = 1e-21;
// Only the fixed texts exist at class 1 and above (100 percent or more).
constexpr int32_t kOverflowClass = 1;

// Marks a scaled value that is NaN or does not fit a 32-bit count.
constexpr int64_t kNoCount = -1;

// The magnitude in whole units of 10^decimalClass, rounded half up.
int64_t countInUnits(double magnitude, int32_t decimalClass) {
    // Multiplying by 10^-class, never dividing by 10^class: one rounding
    // that matches the scale the tolerance was read at.
    const double scaled = powerOfTen(-decimalClass) * magnitude + 0.5;
    if (!(scaled < kCountLimit)) {
        return kNoCount;
    }
    return static_cast<int32_t>(scaled);
}

}  // namespace

int32_t judgeDeviation(const ToleranceDigits& tolerance, bool valuesDiffer, DeviationDigits& deviation) {
    const int64_t counted = countInUnits(deviation.magnitude, tolerance.decimalClass);
    if (counted == kNoCount) {
        deviation.count = 0;
        deviation.decimalClass = kOverflowClass;
        return 1;
    }
    int32_t count = static_cast<int32_t>(counted);
    // A deviation too small to show as one unit still counts as one.
    if (count == 0 && valuesDiffer) {
        count = 1;
    }
    const int32_t verdict = count > tolerance.mantissa + kComparisonAddend ? 1 : 0;

    // Each step rounds half up on its own: 1049 -> 105 -> 11. The verdict
    // above rests on the count before this.
    int32_t decimalClass = tolerance.decimalClass;
    while (count >= 100) {
        count = count / 10 + (count % 10 >= 5 ? 1 : 0);  // (count + 5) / 10 without overflow at 2^31 - 1
        ++decimalClass;
    }

    // Against a tolerance of 100 percent or more the count starts at class 1
    // or above, where the report has only ">100.0". A deviation that rounds
    // to fewer than 100 whole percent is reported in whole percent instead;
    // the verdict is unchanged.
    if (tolerance.decimalClass >= kOverflowClass) {
        const int64_t wholePercent = countInUnits(deviation.magnitude, 0);
        if (wholePercent != kNoCount && wholePercent < 100) {
            count = wholePercent == 0 && valuesDiffer ? 1 : static_cast<int32_t>(wholePercent);
            decimalClass = 0;
        }
    }

    deviation.count = count;
    deviation.decimalClass = decimalClass;
    return verdict;
}

}  // namespace tovrak3
