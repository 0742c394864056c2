// The percent-of-value check's numeric stage, looked at behind the texts:
// the tolerance's digits and the deviation's count, verdict and class.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "check_digits.h"
#include "decimal/decimal.h"
#include "reference_math.h"

namespace {

// Quiet NaN and infinity for the table rows. -kNaN flips only the sign bit, so both signs of NaN
// and of infinity are covered.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One row: a tolerance and the two digits expected of it. Across the table the tolerance rounds to
// mantissa × 10^decimalClass, e.g. 1.5 gives 15 × 10^-1 and 150 gives 15 × 10^1.
struct ToleranceDigitsCase {
    double tolerance;
    int32_t mantissa;
    int32_t decimalClass;
};

// Rows sit at the rounding edges. 9.96 rounds up to mantissa 100 in the same class, 99.96 carries
// on to 10 in class 1, and the exact binary tie 0.125 goes up to 13. Zero, negative and non-finite
// tolerances give mantissa 0; their class is -1, except -150, which keeps class 1.
TEST(ToleranceDigits, FromTheThreeDigitRendering) {
    const ToleranceDigitsCase cases[] = {
        {1.5, 15, -1},
        {25, 25, 0},
        {0.5, 50, -2},
        {150, 15, 1},
        {9.96, 100, -1},
        {0.0996, 100, -3},
        {99.94, 100, 0},
        {99.96, 10, 1},
        {0.1249, 13, -2},
        {1e-10, 10, -11},
        {0.0, 0, -1},
        {-0.0, 0, -1},
        {-1.5, 0, -1},
        {-150, 0, 1},
        {kNaN, 0, -1},
        {-kNaN, 0, -1},
        {kInf, 0, -1},
        {-kInf, 0, -1},
        {0.9944, 99, -2},
        {0.9951, 100, -2},
        {std::numeric_limits<double>::denorm_min(), 49, -325},
        {std::numeric_limits<double>::max(), 18, 307},
        {1e-308, 10, -309},
        {0.125, 13, -2},
        {0.135, 14, -2},
    };
    for (const ToleranceDigitsCase& c : cases) {
        SCOPED_TRACE(c.tolerance);
        const tovrak3::ToleranceDigits digits = tovrak3::toleranceDigits(c.tolerance);
        EXPECT_EQ(digits.mantissa, c.mantissa);
        EXPECT_EQ(digits.decimalClass, c.decimalClass);
        // The reference's details for a zero deviation against a norm value of 100 must report the
        // same digits, so the library and the reference are held to one table.
        const reference::ProcDetails details = reference::povCheckValueProcDetails(100, 0, 0, c.tolerance);
        EXPECT_EQ(details.mantissa, c.mantissa);
        EXPECT_EQ(details.toleranceClass, c.decimalClass);
    }
}

// One whole check: the inputs, whether the count overflows, the count before reduction, the
// verdict (1 when out of tolerance), the sign, and the count and class after reduction to at most
// two digits.
struct WholeCheckCase {
    double normValue;
    double reference;
    double measured;
    double tolerance;
    bool overflow;
    int32_t countBefore;
    int32_t verdict;
    bool negative;
    int32_t countAfter;
    int32_t classAfter;
};

// Example: 3.25 percent against 0.5 (class -2) counts 325, which reduces to 33 at class -1, above
// 0.5's 50, so verdict 1. Another: 48 against 50 of 100 is -2 percent, count 20 at class -1
// against mantissa 15, so verdict 1 and negative.
TEST(JudgeDeviation, WholeChecks) {
    const WholeCheckCase cases[] = {
        {100, 50, 51, 1.5, false, 10, 0, false, 10, -1},
        {100, 50, 48, 1.5, false, 20, 1, true, 20, -1},
        {-100, 0, 1, 1.5, false, 10, 0, true, 10, -1},
        {100, 0, 0.25, 1, false, 3, 0, false, 3, -1},
        {100, 0, 25.25, 25, false, 25, 0, false, 25, 0},
        {100, 0, 25.5, 25, false, 26, 1, false, 26, 0},
        {100, 0, 3.25, 0.5, false, 325, 1, false, 33, -1},
        {100, 0, 10.4925, 0.5, false, 1049, 1, false, 11, 0},
        {100, 0, 0.001, 0.5, false, 1, 0, false, 1, -2},
        {100, 7, 7, 0, false, 0, 0, false, 0, -1},
        {100, 0, 1e-9, 0, false, 1, 1, false, 1, -1},
        {100, 0, 1e-9, -1.5, false, 1, 1, false, 1, -1},
        {100, 0, 10, 9.96, false, 100, 0, false, 10, 0},
        {100, 0, 10.25, 9.96, false, 103, 1, false, 10, 0},
        {100, 0, 0.13, 0.1249, false, 13, 0, false, 13, -2},
        {100, 0, 0.135, 0.1249, false, 14, 1, false, 14, -2},
        {100, 0, 150, 1.5, false, 1500, 1, false, 15, 1},
        {100, 0, 99.94, 1.5, false, 999, 1, false, 10, 1},
        {100, 0, 120, 150, false, 12, 0, false, 12, 1},
        {100, 0, 214748364.7, 1.5, false, 2147483647, 1, false, 22, 7},
        {100, 0, 214748364.8, 1.5, true, 0, 1, false, 0, 1},
        {100, 0, 0.05, 1e-10, true, 0, 1, false, 0, 1},
        {100, 0, 0.01, 1e-10, false, 1000000000, 1, false, 10, -3},
        {0, 1, 2, 1.5, true, 0, 1, false, 0, 1},
        {0, 1, 0.5, 1.5, true, 0, 1, true, 0, 1},
        {0, 1, 1, 1.5, true, 0, 1, false, 0, 1},
        {100, 1, kNaN, 1.5, true, 0, 1, false, 0, 1},
        {100, 0, 0.25, kNaN, false, 3, 1, false, 3, -1},
        {100, 3, 3, kNaN, false, 0, 0, false, 0, -1},
        {-100, 5, 5, 1.5, false, 0, 0, false, 0, -1},
        // A scale beyond the binary64 range: even a zero deviation overflows.
        {100, 3, 3, 1e-309, true, 0, 1, false, 0, 1},
    };
    for (const WholeCheckCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "normValue " << c.normValue << ", reference " << c.reference << ", measured "
                                        << c.measured << ", tolerance " << c.tolerance);
        // The deviation in percent of normValue. A normValue of 0 gives an infinity or NaN here,
        // and the rows with normValue 0 expect overflow for it.
        const double deviation = ((c.measured - c.reference) * 100.0) / c.normValue;
        tovrak3::DeviationDigits digits{};
        // A negative zero compares equal to zero, so a -0.0 deviation is not negative, as the row
        // with normValue -100 and equal values expects.
        digits.negative = deviation < 0.0;
        digits.magnitude = digits.negative ? -deviation : deviation;
        // Whether the values differ at all is passed apart from the magnitude, so the verdict does
        // not rest on the magnitude alone.
        const int32_t verdict =
            tovrak3::judgeDeviation(tovrak3::toleranceDigits(c.tolerance), c.measured != c.reference, digits);
        EXPECT_EQ(verdict, c.verdict);
        EXPECT_EQ(digits.negative, c.negative);
        EXPECT_EQ(digits.decimalClass, c.classAfter);
        // The count is only compared where nothing overflowed and the class is at most 0; in
        // higher classes it is compared with the reference's count below instead.
        if (!c.overflow && c.classAfter <= 0) {
            EXPECT_EQ(digits.count, c.countAfter);
        }
        if (c.overflow) {
            EXPECT_EQ(digits.count, 0);  // no count is formed
        }

        // The reference agrees, down to the count the verdict rests on. Above
        // the fixed-point classes both report in whole percent below 100.
        const reference::ProcDetails details =
            reference::povCheckValueProcDetails(c.normValue, c.reference, c.measured, c.tolerance);
        // countBefore is only compared without overflow, since an overflowing check forms no
        // count.
        EXPECT_EQ(details.overflow, c.overflow);
        EXPECT_EQ(details.verdict, c.verdict);
        EXPECT_EQ(details.negative, c.negative);
        EXPECT_EQ(details.deviationClass, digits.decimalClass);
        if (!c.overflow) {
            EXPECT_EQ(details.countBefore, c.countBefore);
            EXPECT_EQ(details.countAfter, digits.count);
        }
    }
}

struct ReductionCase {
    int32_t count;
    int32_t countAfter;
    int32_t steps;  // classes above the tolerance's
};

// Each step divides by ten and rounds half up until the count is at most 99: 1049 gives 105, then
// 11, two steps.
TEST(JudgeDeviation, ReductionToTwoDigitsAtEveryStep) {
    // Each count one below and at the least count that takes one step more:
    // 994 rounds to 99, 995 to 100 and on to 10.
    const ReductionCase cases[] = {
        {0, 0, 0},          {99, 99, 0},        {100, 10, 1},     {994, 99, 1},        {995, 10, 2},
        {9944, 99, 2},      {9945, 10, 3},      {99444, 99, 3},   {99445, 10, 4},      {994444, 99, 4},
        {994445, 10, 5},    {9944444, 99, 5},   {9944445, 10, 6}, {99444444, 99, 6},   {99444445, 10, 7},
        {994444444, 99, 7}, {994444445, 10, 8}, {1049, 11, 2},    {2147483647, 22, 8},
    };
    // A tolerance of 25 has class 0: a whole deviation counts as itself.
    const tovrak3::ToleranceDigits tolerance = tovrak3::toleranceDigits(25);
    // The expected step counts below equal the deviation's class only because the tolerance's
    // class is 0.
    ASSERT_EQ(tolerance.decimalClass, 0);
    for (const ReductionCase& c : cases) {
        SCOPED_TRACE(c.count);
        tovrak3::DeviationDigits digits{};
        digits.magnitude = c.count;
        // Only the digits are checked here; the verdict is ignored.
        tovrak3::judgeDeviation(tolerance, c.count != 0, digits);
        EXPECT_EQ(digits.count, c.countAfter);
        EXPECT_EQ(digits.decimalClass, c.steps);
        // With normValue 100 and reference 0 the deviation equals the measured value, so the
        // reference takes the same count through its whole path.
        const reference::ProcDetails details = reference::povCheckValueProcDetails(100, 0, c.count, 25);
        EXPECT_EQ(details.countBefore, c.count);
        EXPECT_EQ(details.countAfter, c.countAfter);
        EXPECT_EQ(details.deviationClass, c.steps);
    }
}

// Fixed patterns, not the host's pow: 32-bit x86 glibc's pow is one unit
// off at a dozen exponents and would raise false alarms there.
constexpr uint64_t kPowPowersOfTen[] = {
#include "powers_of_ten_bits.inc"
};

// Compares bit patterns, so a result one unit off fails. The table holds exponents -307 to 308,
// found at index exponent + 307.
TEST(PowersOfTen, EqualThePowFunctionForEveryReachableExponent) {
    // The result at exponent 23 is pinned by value to this literal.
    EXPECT_EQ(tovrak3::powerOfTen(23), 1.0000000000000001e+23);
    // The scale exponent is 1 minus a rendered exponent: -307 to 325.
    for (int32_t exponent = -307; exponent <= 325; ++exponent) {
        SCOPED_TRACE(exponent);
        const double power = tovrak3::powerOfTen(exponent);
        // Above 308 every power of ten exceeds the largest double, so powerOfTen must give
        // infinity there.
        if (exponent <= 308) {
            uint64_t bits;
            std::memcpy(&bits, &power, sizeof bits);
            EXPECT_EQ(bits, kPowPowersOfTen[exponent + 307]);
        } else {
            EXPECT_EQ(power, kInf);
        }
    }
}

#if defined(__x86_64__) && defined(__GLIBC__)
// The patterns are what the library follows: x86-64 glibc's pow.
TEST(PowersOfTen, FixedPatternsAreThePowFunctionOfX86_64) {
    // Only built on x86-64 with glibc: ties the fixed table to std::pow on that platform, over the
    // same exponents as the table.
    for (int32_t exponent = -307; exponent <= 308; ++exponent) {
        SCOPED_TRACE(exponent);
        const double power = std::pow(10.0, static_cast<double>(exponent));
        uint64_t bits;
        std::memcpy(&bits, &power, sizeof bits);
        EXPECT_EQ(bits, kPowPowersOfTen[exponent + 307]);
    }
}
#endif

}  // namespace
