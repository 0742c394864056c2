// The percent-of-value check's count, verdict and reduction to two digits.
//
// Written as selects and one closed-form reduction rather than early returns
// and a loop: on a test station's stream of values such branches go either
// way at random, and a mispredicted branch costs more than the few
// instructions that take both ways. The compiler still makes branches of
// some selects (it will not convert a value out of range ahead of the
// test); bit masks that force them measured slower, since every select
// lengthens the chain that the call waits on.
#include <algorithm>
#include <iterator>

#include "check_digits.h"
#include "decimal/decimal.h"

namespace tovrak3 {

namespace {

// Beyond this a count does not fit in 32 bits (2^31).
constexpr double kCountLimit = 2147483648.0;
// Only the fixed texts exist at class 1 and above (100 percent or more).
constexpr int32_t kOverflowClass = 1;

// The reduction takes a count to two digits in steps of (count + 5) / 10,
// each rounding half up on its own. k steps come to (count + 55..5) / 10^k
// with k fives, since (((x + 5) / 10) + 5) / 10 = (x + 55) / 100 in whole
// numbers; and the k-th step is taken when the count before it is 100 or
// more, that is from these counts up. Doubles: the steps are counted on the
// scaled value, whose truncation reaches a whole number exactly when the
// value does, without waiting for the conversion to the count.
constexpr double kStepFrom[] = {100, 995, 9945, 99445, 994445, 9944445, 99444445, 994444445};
struct Reduction {
    uint32_t addend;
    uint32_t divisor;
};
constexpr Reduction kReductions[] = {
    {0, 1},          {5, 10},           {55, 100},           {555, 1000},          {5555, 10000},
    {55555, 100000}, {555555, 1000000}, {5555555, 10000000}, {55555555, 100000000}};

// The scaled value, 0.5 more than the magnitude in units of 10^decimalClass:
// multiplied by 10^-class, never divided by 10^class, for one rounding that
// matches the scale the tolerance was read at.
double scaledToUnits(double magnitude, int32_t decimalClass) { return powerOfTen(-decimalClass) * magnitude + 0.5; }

// The scaled value truncated to a count, or 0 where no count is formed (NaN,
// 2^31 or more): the conversion is never asked for a value out of range.
int32_t countOf(double scaled, bool inRange) { return static_cast<int32_t>(inRange ? scaled : 0.0); }

}  // namespace

int32_t judgeDeviation(const ToleranceDigits& tolerance, bool valuesDiffer, DeviationDigits& deviation) {
    const double scaled = scaledToUnits(deviation.magnitude, tolerance.decimalClass);
    const bool overflow = !(scaled < kCountLimit);
    // A deviation too small to show as one unit still counts as one.
    const int32_t count = std::max(countOf(scaled, !overflow), static_cast<int32_t>(valuesDiffer));
    // The count against the mantissa plus 1e-21: both are whole numbers, so
    // this is count > mantissa.
    const int32_t verdict = static_cast<int32_t>(overflow) | static_cast<int32_t>(count > tolerance.mantissa);

    // The reduction to two digits; the verdict above rests on the count
    // before it. On overflow (no count) the steps are those of the scaled
    // value, or none for NaN: what they give is not shown.
    const auto steps = static_cast<uint32_t>(
        std::count_if(std::begin(kStepFrom), std::end(kStepFrom), [scaled](double from) { return scaled >= from; }));
    const Reduction& reduction = kReductions[steps];
    int32_t reduced = static_cast<int32_t>((static_cast<uint32_t>(count) + reduction.addend) / reduction.divisor);
    int32_t decimalClass = tolerance.decimalClass + static_cast<int32_t>(steps);

    // Against a tolerance of 100 percent or more the count starts at class 1
    // or above, where the report has only ">100.0". A deviation that rounds
    // to fewer than 100 whole percent is reported in whole percent instead;
    // the verdict is unchanged.
    const double scaledToWhole = scaledToUnits(deviation.magnitude, 0);
    const bool wholePercent =
        (static_cast<int>(tolerance.decimalClass >= kOverflowClass) & static_cast<int>(scaledToWhole < 100.0)) != 0;
    const int32_t wholeCount = std::max(countOf(scaledToWhole, wholePercent), static_cast<int32_t>(valuesDiffer));
    reduced = wholePercent ? wholeCount : reduced;
    decimalClass = wholePercent ? 0 : decimalClass;

    deviation.count = overflow ? 0 : reduced;
    deviation.decimalClass = overflow ? kOverflowClass : decimalClass;
    return verdict;
}

}  // namespace tovrak3
