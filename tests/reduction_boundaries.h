// Percent-check inputs at every boundary of the reduction of a count to two
// digits. k steps take a count to (count + 5..5) / 10^k with k fives, and
// the k-th step begins at the counts 100, 995, 9945, ..., 994444445. A drawn
// input lands on such a boundary with odds of about 2e-7, so these are
// built on purpose, for k = 1 to 8:
//
// - scaled values just below and at each step's first count: one step more
//   or less moves the deviation one class;
// - counts on both sides of the point where count + 5..5 reaches a multiple
//   of 10^k: the two-digit result goes up by one there;
//
// each against tolerance classes that put the reduced deviation in the
// exponent form (class -6), in every fixed-point row (-5 to 0) and at
// ">100.0" (class 1), with both signs. The expected results are the
// reference's; these are only the inputs.
#ifndef TOVRAK3_MATH_REDUCTION_BOUNDARIES_H
#define TOVRAK3_MATH_REDUCTION_BOUNDARIES_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace testing_support {

struct ReductionBoundaryCase {
    double normValue;
    double reference;
    double measured;
    double tolerance;
    int32_t count;  // the count the inputs are built to give (the reference's count before reduction)
};

namespace reduction_detail {

// 10^n for n = 0 to 22, exact in binary64, by multiplication of whole numbers.
inline double exactPowerOfTen(int n) {
    double power = 1;
    for (int i = 0; i < n; ++i) {
        power *= 10;
    }
    return power;
}

// The scaled value the check forms for `measured` against a reference of 0,
// a normValue of 100 and a tolerance of class `decimalClass` (-22 to 0):
// 10^-class times the deviation, plus 0.5.
inline double scaledValue(double measured, int decimalClass) {
    const double deviation = ((measured - 0.0) * 100.0) / 100.0;
    return exactPowerOfTen(-decimalClass) * std::fabs(deviation) + 0.5;
}

// The least positive `measured` whose scaled value is `target` or more. The
// scaled value grows with `measured`, and positive doubles are ordered as
// their bit patterns.
inline double leastMeasuredReaching(double target, int decimalClass) {
    const uint64_t infinity = 0x7FF0000000000000;
    uint64_t low = 0;
    uint64_t high = infinity;
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        double value;
        std::memcpy(&value, &middle, sizeof value);
        if (scaledValue(value, decimalClass) >= target) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    double value;
    std::memcpy(&value, &low, sizeof value);
    return value;
}

// A tolerance of 15 units of 10^decimalClass: "1.5e(class + 1)".
inline double toleranceOfClass(int decimalClass) {
    char text[32];
    std::snprintf(text, sizeof text, "1.5e%d", decimalClass + 1);
    return std::strtod(text, nullptr);
}

}  // namespace reduction_detail

// The first count of each step: the k-th step is taken from kStepFrom[k - 1].
constexpr int32_t kReductionStepFrom[] = {100, 995, 9945, 99445, 994445, 9944445, 99444445, 994444445};

inline std::vector<ReductionBoundaryCase> reductionBoundaryCases() {
    using namespace reduction_detail;
    std::vector<ReductionBoundaryCase> cases;
    for (int steps = 1; steps <= 8; ++steps) {
        const int32_t stepFrom = kReductionStepFrom[steps - 1];
        const int64_t divisor = static_cast<int64_t>(exactPowerOfTen(steps));
        int64_t addend = 0;
        for (int i = 0; i < steps; ++i) {
            addend = addend * 10 + 5;
        }
        // Two-digit results j - 1 and j at the crossing: count + addend is
        // j * 10^k - 1 and j * 10^k. Every j lies inside the step's range; at
        // eight steps the counts end at 2147483647, which reduces to 22.
        std::vector<int64_t> crossings;
        for (const int64_t j :
             steps == 8 ? std::vector<int64_t>{11, 12, 21, 22} : std::vector<int64_t>{11, 12, 55, 99}) {
            crossings.push_back(j * divisor - addend - 1);
            crossings.push_back(j * divisor - addend);
        }
        // The reduced deviation ends at class -6 (exponent form) to 1 (">100.0").
        for (int endClass = -6; endClass <= 1; ++endClass) {
            const int toleranceClass = endClass - steps;
            const double tolerance = toleranceOfClass(toleranceClass);
            std::vector<double> targets;
            std::vector<int32_t> counts;
            // Just below the step's first count, and at it.
            const double at = leastMeasuredReaching(stepFrom, toleranceClass);
            const double below = std::nextafter(at, 0.0);
            for (const double measured : {below, at}) {
                const double scaled = scaledValue(measured, toleranceClass);
                targets.push_back(measured);
                counts.push_back(static_cast<int32_t>(scaled));
            }
            for (const int64_t count : crossings) {
                targets.push_back(leastMeasuredReaching(static_cast<double>(count), toleranceClass));
                counts.push_back(static_cast<int32_t>(count));
            }
            for (size_t i = 0; i < targets.size(); ++i) {
                cases.push_back({100.0, 0.0, targets[i], tolerance, counts[i]});
                cases.push_back({100.0, 0.0, -targets[i], tolerance, counts[i]});
            }
        }
    }
    return cases;
}

}  // namespace testing_support

#endif
