// Drawn arguments from the places where the library's arithmetic is most
// likely to go wrong: seven- and three-digit decimal rounding boundaries and
// their neighbours, decimal ties, every decimal class, subnormals, signed
// zeros, NaNs, infinities, and deviations whose count lies near 2^31.
#ifndef TOVRAK3_MATH_HARD_INPUTS_H
#define TOVRAK3_MATH_HARD_INPUTS_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "test_support.h"

namespace testing_support {

class HardInputs {
public:
    explicit HardInputs(uint64_t seed) : random_(seed) {}

    uint64_t pick(uint64_t n) { return random_() % n; }

    double value() {
        switch (pick(9)) {
            case 0:
                return doubleFromBits(random_());  // any bit pattern, NaN payloads included
            case 1:
                return decimal(7, anyExponent());  // on a seven-digit boundary
            case 2:
                return neighbour(decimal(7, anyExponent()));
            case 3:
                return decimal(8, anyExponent(), 5);  // a seven-digit tie
            case 4:
                return neighbour(decimal(3, anyExponent(), 5));  // next to a three-digit tie
            case 5:
                return decimal(3, anyExponent(), 5);
            case 6:
                return subnormal();
            case 7:
                return special();
            default:
                return decimal(1 + static_cast<int>(pick(17)), anyExponent());
        }
    }

    // A tolerance for the percent check: its "%.2e" rendering on or next to
    // a rounding boundary (x.xx5, 9.95 to 9.99), or any hard value.
    double tolerance() {
        switch (pick(5)) {
            case 0:
                return decimal(3, classExponent(), 5);
            case 1:
                return neighbour(decimal(3, classExponent(), 5));
            case 2:
                return (995 + static_cast<double>(pick(5))) * powerOfTen(classExponent());
            case 3:
                return decimal(2, classExponent());
            default:
                return value();
        }
    }

    // A deviation for the percent check, in percent of a normValue of 100:
    // half units of the tolerance's class (the count's ties), counts where
    // the reduction to two digits carries, and counts near 2^31.
    double deviationFor(double tolerance) {
        const double unit = unitOf(tolerance);
        double units = 0;
        switch (pick(4)) {
            case 0:
                units = static_cast<double>(pick(2000)) + 0.5;
                break;
            case 1:
                units = static_cast<double>(carryingCounts[pick(sizeof carryingCounts / sizeof carryingCounts[0])]);
                break;
            case 2:
                units = 2147483647.5 + static_cast<double>(pick(5)) - 2.0;
                break;  // the largest count
            default:
                return value();
        }
        double deviation = units * unit;
        for (uint64_t steps = pick(3); steps > 0; --steps) {
            deviation = neighbour(deviation);
        }
        return pick(2) ? -deviation : deviation;
    }

private:
    static constexpr int32_t carryingCounts[] = {99, 100, 994, 995, 999, 1000, 1049, 1050, 9994, 9995, 99949, 99950};

    int anyExponent() { return static_cast<int>(pick(650)) - 335; }
    // Tolerances whose classes run from the exponent forms through every
    // fixed-point row to the ones above 100 percent, and the far ends.
    int classExponent() { return pick(8) == 0 ? anyExponent() : static_cast<int>(pick(14)) - 10; }

    // A decimal number of `digits` significant digits (the last one `last`
    // when given) times 10^exponent, read by the C library: the nearest
    // binary64, with either sign.
    double decimal(int digits, int exponent, int last = -1) {
        uint64_t mantissa = 1 + pick(9);
        for (int i = 1; i < digits; ++i) {
            mantissa = mantissa * 10 + (i == digits - 1 && last >= 0 ? static_cast<uint64_t>(last) : pick(10));
        }
        char text[48];
        std::snprintf(text, sizeof text, "%s%llue%d", pick(2) ? "-" : "", static_cast<unsigned long long>(mantissa),
                      exponent);
        return std::strtod(text, nullptr);
    }

    double neighbour(double value) {
        return std::nextafter(
            value, pick(2) ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity());
    }

    double subnormal() {
        const uint64_t fraction = random_() & ((uint64_t{1} << 52) - 1);
        return doubleFromBits((pick(2) ? uint64_t{1} << 63 : 0) | (fraction == 0 ? 1 : fraction));
    }

    double special() {
        static const double values[] = {
            0.0,
            -0.0,
            std::numeric_limits<double>::infinity(),
            -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN(),
            -std::numeric_limits<double>::quiet_NaN(),
            doubleFromBits(0x7FF0000000000001),  // signalling NaN
            std::numeric_limits<double>::denorm_min(),
            -std::numeric_limits<double>::denorm_min(),
            std::numeric_limits<double>::min(),
            std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max(),
            12345665.0,
            1234566.5,
            99.95,
            9.995,
            0.1249,
            214748364.7,
            214748364.8,
        };
        return values[pick(sizeof values / sizeof values[0])];
    }

    // One unit of the tolerance's class: 10^(e - 1) for the rendered exponent e.
    static double unitOf(double tolerance) {
        char rendering[64];
        std::snprintf(rendering, sizeof rendering, "%.2e", tolerance);
        const char* letterE = std::strchr(rendering, 'e');
        const int exponent = letterE != nullptr ? std::atoi(letterE + 1) : 0;
        return powerOfTen(exponent - 1);
    }

    // 10^exponent read from its decimal text: the nearest binary64, the same
    // on every processor (32-bit x86 glibc's pow is one unit off at some
    // powers of ten, and the shared case table draws from these inputs).
    static double powerOfTen(int exponent) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", exponent);
        return std::strtod(text, nullptr);
    }

    std::mt19937_64 random_;
};

}  // namespace testing_support

#endif
