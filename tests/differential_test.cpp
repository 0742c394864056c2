// Every export against the straightforward reference on drawn inputs:
// results compared as bit patterns, texts byte for byte.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "reference_math.h"
#include "test_support.h"
#include "tovrak3_math.h"

using testing_support::bitsOf;
using testing_support::doubleFromBits;

namespace {

// Values drawn to hit the hard places: every decimal class, short decimals
// and their neighbours (seven- and three-digit rounding boundaries), ties,
// subnormals, signed zeros and the non-finite values.
class HardValues {
public:
    explicit HardValues(uint64_t seed) : random_(seed) {}

    double next() {
        switch (pick(8)) {
            case 0: return doubleFromBits(random_());  // any bit pattern
            case 1: return shortDecimal(7);
            case 2: return std::nextafter(shortDecimal(8), pick(2) ? 1e308 : -1e308);
            case 3: return shortDecimal(3);
            case 4: return shortDecimal(8);  // a digit past seven: ties at 5
            case 5: return special();
            default: return shortDecimal(1 + static_cast<int>(pick(17)));
        }
    }

private:
    uint64_t pick(uint64_t n) { return random_() % n; }

    double shortDecimal(int digits) {
        uint64_t mantissa = 1 + pick(9);
        for (int i = 1; i < digits; ++i) {
            mantissa = mantissa * 10 + pick(10);
        }
        const int exponent = static_cast<int>(pick(640)) - 330;
        char text[48];
        std::snprintf(text, sizeof text, "%s%llue%d", pick(2) ? "-" : "", static_cast<unsigned long long>(mantissa),
                      exponent);
        return std::strtod(text, nullptr);
    }

    double special() {
        const double values[] = {0.0,
                                 -0.0,
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::min(),
                                 std::numeric_limits<double>::max(),
                                 12345665.0,
                                 99.95,
                                 9.995,
                                 214748364.7};
        return values[pick(sizeof values / sizeof values[0])];
    }

    std::mt19937_64 random_;
};

TEST(Differential, AbsoluteCheckMatchesTheReference) {
    HardValues values(20261212);
    int differences = 0;
    for (int i = 0; i < 300000; ++i) {
        const double measured = values.next();
        const double reference = i % 3 == 0 ? std::nextafter(measured, 0.0) : values.next();
        const double tolerance = values.next();
        double deviation = 0;
        double expectedDeviation = 0;
        const int32_t verdict = tovrak3Math_povCheckValueAbs(measured, reference, tolerance, &deviation);
        const int32_t expected = reference::povCheckValueAbs(measured, reference, tolerance, &expectedDeviation);
        if (verdict != expected || bitsOf(deviation) != bitsOf(expectedDeviation)) {
            if (++differences <= 10) {
                ADD_FAILURE() << std::hexfloat << measured << " " << reference << " " << tolerance;
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST(Differential, PercentCheckMatchesTheReference) {
    HardValues values(4242);
    std::mt19937_64 random(99);
    int differences = 0;
    for (int i = 0; i < 300000; ++i) {
        const double normValue = i % 2 ? 100.0 : values.next();
        const double reference = i % 4 == 0 ? 0.0 : values.next();
        const double measured = i % 5 == 0 ? reference + values.next() * 1e-3 : values.next();
        const double tolerance = values.next();
        char toleranceText[32];
        char deviationText[32];
        char expectedTolerance[32];
        char expectedDeviation[32];
        const int32_t verdict =
            tovrak3Math_povCheckValueProc(normValue, reference, measured, tolerance, toleranceText, deviationText);
        const int32_t expected = reference::povCheckValueProc(normValue, reference, measured, tolerance,
                                                              expectedTolerance, expectedDeviation);
        if (verdict != expected || std::strcmp(toleranceText, expectedTolerance) != 0 ||
            std::strcmp(deviationText, expectedDeviation) != 0) {
            if (++differences <= 10) {
                ADD_FAILURE() << std::hexfloat << normValue << " " << reference << " " << measured << " "
                              << tolerance << ": [" << toleranceText << "|" << deviationText << "] expected ["
                              << expectedTolerance << "|" << expectedDeviation << "]";
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace
