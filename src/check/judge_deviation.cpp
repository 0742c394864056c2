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

// The reduction of a count to two digits, (count + 5) / 10 while it is 100
// or more, in closed form: two steps are one, since
// ((x + 5) / 10 + 5) / 10 = (x + 55) / 100 in integer division, and so k
// steps add k fives and divide by 10^k. Step j + 1 is taken when the count
// after j steps, (count + 55..5) / 10^j, is at least 100, that is when the
// count is at least 10^(j + 2) - 55..5 (j fives). No loop whose length
// varies from call to call: counts come in every size.
constexpr int32_t kStepThresholds[] = {100, 995, 9945, 99445, 994445, 9944445, 99444445, 994444445};
constexpr double kStepAddends[] = {0, 5, 55, 555, 5555, 55555, 555555, 5555555, 55555555};
constexpr double kStepDivisors[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

int reductionSteps(int32_t count) {
    int steps = 0;
    for (const int32_t threshold : kStepThresholds) {
        steps += static_cast<int>(count >= threshold);
    }
    return steps;
}

// (count + 55..5) / 10^steps. In binary64 the sum (below 2^32) and the
// divisor are exact, and the quotient, below 100, lies at least 10^-8 from
// the next whole number, far more than its rounding error: truncating it
// gives the integer quotient.
int32_t reducedCount(int32_t count, int steps) {
    return static_cast<int32_t>((static_cast<double>(count) + kStepAddends[steps]) / kStepDivisors[steps]);
}

}  // namespace

int32_t judgeDeviation(const ToleranceDigits& tolerance, bool valuesDiffer, DeviationDigits& deviation) {
    const int64_t counted = countInUnits(deviation.magnitude, tolerance.decimalClass);
    if (counted == kNoCount) {
        deviation.count = 0;
        deviation.decimalClass = kOverflowClass;
        return 1;
    }
    // A deviation too small to show as one unit still counts as one. (Added,
    // not branched on: which way it goes is as random as the deviations.)
    const int32_t count =
        static_cast<int32_t>(counted) + (static_cast<int32_t>(counted == 0) & static_cast<int32_t>(valuesDiffer));
    const int32_t verdict = count > tolerance.mantissa + kComparisonAddend ? 1 : 0;

    // Each step rounds half up on its own: 1049 -> 105 -> 11. The verdict
    // above rests on the count before this.
    const int steps = reductionSteps(count);
    int32_t reduced = reducedCount(count, steps);
    int32_t decimalClass = tolerance.decimalClass + steps;

    // Against a tolerance of 100 percent or more the count starts at class 1
    // or above, where the report has only ">100.0". A deviation that rounds
    // to fewer than 100 whole percent is reported in whole percent instead;
    // the verdict is unchanged.
    if (tolerance.decimalClass >= kOverflowClass) {
        const int64_t wholePercent = countInUnits(deviation.magnitude, 0);
        if (wholePercent != kNoCount && wholePercent < 100) {
            reduced = wholePercent == 0 && valuesDiffer ? 1 : static_cast<int32_t>(wholePercent);
            decimalClass = 0;
        }
    }

    deviation.count = reduced;
    deviation.decimalClass = decimalClass;
    return verdict;
}

}  // namespace tovrak3
