// The percent-of-value check's two-digit numbers: the numeric stage forms
// them, the report texts render them, and they meet through nothing else.
#ifndef TOVRAK3_MATH_CHECK_DIGITS_H
#define TOVRAK3_MATH_CHECK_DIGITS_H

#include <cstdint>

namespace tovrak3 {

// The tolerance as mantissa * 10^decimalClass, taken to two significant
// digits from its three-digit "%.2e" rendering.
struct ToleranceDigits {
    double value;          // the tolerance as passed
    int32_t mantissa;      // 0 to 100; 0 for zero, negative, NaN, infinite
    int32_t decimalClass;  // power of ten of one unit of the mantissa
    int32_t threeDigits;   // the rendering's three digits, sign aside; 0 if not finite
};

// The signed deviation as count * 10^decimalClass, at most two digits.
struct DeviationDigits {
    bool negative;         // deviation < 0 (not for NaN, not for -0)
    double magnitude;      // the deviation with its sign removed if negative
    int32_t count;         // 0 to 99; not formed (0) in the overflow case
    int32_t decimalClass;  // power of ten of one unit of the count; 1 on overflow
};

// The tolerance split into its two significant digits and decimal class.
ToleranceDigits toleranceDigits(double tolerance);

// Counts the deviation in units of the tolerance's class, judges it against
// the mantissa and reduces it to two digits. Fills `deviation.count` and
// `deviation.decimalClass` from the sign and magnitude already set; returns
// the verdict, 0 or 1. `valuesDiffer` is measured != reference.
int32_t judgeDeviation(const ToleranceDigits& tolerance, bool valuesDiffer, DeviationDigits& deviation);

// Longest text: a negative exponent form with a three-digit exponent,
// "-1.0e-300", nine characters and the terminating zero.
constexpr int kReportTextCapacity = 10;

// The report texts; each writes the text and its terminating zero, no more.
void writeToleranceText(const ToleranceDigits& tolerance, char* target);
void writeDeviationText(const DeviationDigits& deviation, char* target);

}  // namespace tovrak3

#endif
