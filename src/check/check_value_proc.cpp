// The percent-of-value check: verdict and two report texts.
#include "check_digits.h"
#include "tovrak3_math.h"

namespace {

constexpr int kScratchTextSize = 32;

}  // namespace

extern "C" int32_t TOVRAK3_MATH_CALL tovrak3Math_povCheckValueProc(double normValue, double reference, double measured,
                                                                   double tolerance, char* toleranceText,
                                                                   char* deviationText) {
    // A text nobody asked for is formed in the call's own scratch and dropped.
    char toleranceScratch[kScratchTextSize];
    char deviationScratch[kScratchTextSize];
    char* const toleranceTarget = toleranceText != nullptr ? toleranceText : toleranceScratch;
    char* const deviationTarget = deviationText != nullptr ? deviationText : deviationScratch;

    // No guard on the division: a zero normValue gives an infinity or NaN,
    // which the count turns into an out-of-tolerance verdict.
    const double deviation = ((measured - reference) * 100.0) / normValue;

    tovrak3::DeviationDigits deviationDigits{};
    deviationDigits.negative = deviation < 0.0;  // not for NaN, not for -0
    deviationDigits.magnitude = deviationDigits.negative ? -deviation : deviation;

    const tovrak3::ToleranceDigits toleranceDigits = tovrak3::toleranceDigits(tolerance);
    tovrak3::writeToleranceText(toleranceDigits, toleranceTarget);

    const int32_t verdict = tovrak3::judgeDeviation(toleranceDigits, measured != reference, deviationDigits);
    tovrak3::writeDeviationText(deviationDigits, deviationTarget);
    return verdict;
}
