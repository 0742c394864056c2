// Every export against the straightforward reference on drawn inputs:
// results compared as bit patterns, texts byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "reference_math.h"
#include "test_support.h"
#include "tovrak3_math.h"

using testing_support::bitsOf;
using testing_support::doubleFromBits;
using testing_support::floatFromBits;

namespace {

#if !defined(TOVRAK3_MATH_DIFFERENTIAL_DRAWS)
// Default number of draws per test; a build may define it to run fewer or more.
#define TOVRAK3_MATH_DIFFERENTIAL_DRAWS 1000000
#endif
constexpr int kDrawnInputs = TOVRAK3_MATH_DIFFERENTIAL_DRAWS;

// Values drawn to hit the hard places: every decimal class, short decimals
// and their neighbours (seven-, three- and two-digit rounding boundaries),
// exact ties, subnormals, signed zeros and the non-finite values.
class HardValues {
public:
    // Seeded, so each test draws the same values on every run.
    explicit HardValues(uint64_t seed) : random_(seed) {}

    double next() {
        // Cases 0 to 9 take one twelfth each; 10 and 11 fall to default, so short decimals of 1 to
        // 17 digits take a sixth of the draws.
        switch (pick(12)) {
            case 0:
                // Any 64-bit pattern, NaNs with payloads and both infinities included.
                return doubleFromBits(random_());  // any bit pattern
            case 1:
                return shortDecimal(7);
            case 2:
                // One step above or below an eight-digit decimal.
                return std::nextafter(shortDecimal(8), pick(2) ? 1e308 : -1e308);
            case 3:
                return shortDecimal(3);
            case 4:
                return shortDecimal(8);  // a digit past seven: ties at 5
            case 5:
                return special();
            case 6:
                return exactTie(pick(2) ? 7 : 3);
            case 7:
                return pick(2) ? exactTie(2) : exactTie(7);
            case 8:
                return neighbour(pick(2) ? roundingBoundary(7) : roundingBoundary(3));
            case 9:
                return subnormal();
            default:
                return shortDecimal(1 + static_cast<int>(pick(17)));
        }
    }

    // A binary64 that is exactly halfway between two decimals of `digits`
    // significant digits: a whole number of digits + 1 digits ending in 5,
    // times a power of ten that keeps it exact, or an odd multiple of 2^-k
    // whose k decimals end the same way.
    double exactTie(int digits) {
        // lowest is 10^digits: for digits 3 it is 1000, and a draw of 234 gives (1000 + 234) × 10
        // + 5 = 12345, scaled by 10^0 to 10^6; every such product stays below 2^53, so the double
        // is exact.
        const uint64_t lowest = powerOfTen(digits);
        for (;;) {
            if (pick(2)) {
                const uint64_t tie = (lowest + pick(9 * lowest)) * 10 + 5;  // digits + 1 digits, last one 5
                const double value =
                    static_cast<double>(tie) * static_cast<double>(powerOfTen(static_cast<int>(pick(7))));
                return pick(2) ? -value : value;
            }
            // odd * 5^k has digits + 1 significant digits ending in 5.
            const int k = 1 + static_cast<int>(pick(20));
            uint64_t fivePower = 1;
            for (int i = 0; i < k; ++i) {
                fivePower *= 5;
            }
            // odd reaches up to about lowest × 10 / 5^k, so product can land in the window; draws
            // outside [lowest, 10 × lowest) are retried by the loop.
            const uint64_t odd = 1 + 2 * pick(lowest * 10 / fivePower + 1);
            const uint64_t product = odd * fivePower;
            // odd < 2^53 keeps odd exact as a double, and scaling by 2^-k only changes the
            // exponent.
            if (product >= lowest && product < lowest * 10 && odd < (uint64_t{1} << 53)) {
                const double value = std::ldexp(static_cast<double>(odd), -k);
                return pick(2) ? -value : value;
            }
        }
    }

    // The binary64 nearest to a decimal halfway point of `digits` digits in
    // any decade from 1e-330 up to 1e310, and the decimal class boundaries
    // and mantissa 99/100 boundaries among them.
    double roundingBoundary(int digits) {
        // lowest is 10^(digits - 1). For digits 3, case 0 gives 9995 (999.5, the tie that carries
        // into the next decade), case 1 gives 1005 to 9995 ending in 5, the default gives 1000 to
        // 9000.
        const uint64_t lowest = powerOfTen(digits - 1);
        uint64_t mantissa;
        switch (pick(3)) {
            case 0:
                mantissa = powerOfTen(digits) * 10 - 5;
                break;  // 9.99..5: the carry into the next decade
            case 1:
                mantissa = (lowest + pick(9 * lowest)) * 10 + 5;
                break;
            default:
                mantissa = lowest * 10 * (1 + pick(9));
                break;  // a short decimal
        }
        // The exponent runs from -330 - digits to 310 - digits, past both ends of binary64, so
        // strtod also returns subnormals, zeros and infinities.
        const int exponent = static_cast<int>(pick(641)) - 330 - digits;
        char text[48];
        std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(mantissa), exponent);
        return std::strtod(text, nullptr);
    }

    // The value, or one or two steps to either side of it.
    double neighbour(double value) {
        // Three draws in five return the value itself.
        switch (pick(5)) {
            case 0:
                return std::nextafter(value, 0.0);
            case 1:
                // Toward 1e308 × value moves away from zero for either sign; a zero value stays
                // zero.
                return std::nextafter(value, 1e308 * value);
            case 2:
                return std::nextafter(std::nextafter(value, 0.0), 0.0);
            default:
                return value;
        }
    }

    double subnormal() {
        // A right shift of at least 12 clears the sign and exponent fields, leaving a positive
        // subnormal or zero; the sign is then drawn.
        const double value = doubleFromBits(random_() >> (12 + pick(52)));
        return pick(2) ? -value : value;
    }

    // 10^exponent as an integer, exact up to exponent 19 in uint64_t.
    static uint64_t powerOfTen(int exponent) {
        uint64_t power = 1;
        for (int i = 0; i < exponent; ++i) {
            power *= 10;
        }
        return power;
    }

private:
    // n must be nonzero.
    uint64_t pick(uint64_t n) { return random_() % n; }

    // The first digit is 1 to 9, then digits - 1 more; 17 digits stay below 10^17, inside
    // uint64_t. The text is read back by strtod, so the result is a binary64 near a decimal of
    // that many digits, or zero or infinite outside the range.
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
        // 12345665.0 and 1234566.5 are exact seven-digit ties, 99.95 and 9.995 sit at three-digit
        // carries, and 214748364.7 is the deviation whose tenths count is 2147483647.
        const double values[] = {0.0,
                                 -0.0,
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::min(),
                                 std::numeric_limits<double>::max(),
                                 12345665.0,
                                 1234566.5,
                                 0.00048828125,  // 2^-11: 4.8828125e-4, a seven-digit tie
                                 std::numeric_limits<double>::min() / 2,
                                 std::numeric_limits<double>::min() - std::numeric_limits<double>::denorm_min(),
                                 std::nextafter(std::numeric_limits<double>::min(), 1.0),
                                 doubleFromBits(0x7FF0000000000001),  // a signalling NaN
                                 doubleFromBits(0xFFF8000000000123),  // a negative NaN with a payload
                                 99.95,
                                 9.995,
                                 214748364.7};
        return values[pick(sizeof values / sizeof values[0])];
    }

    std::mt19937_64 random_;
};

TEST(Differential, AbsoluteCheckMatchesTheReference) {
    // Fixed seed, so a failure reproduces.
    HardValues values(20261212);
    int differences = 0;
    for (int i = 0; i < kDrawnInputs; ++i) {
        const double measured = values.next();
        // A third of the references sit one step toward zero from the measured value.
        const double reference = i % 3 == 0 ? std::nextafter(measured, 0.0) : values.next();
        const double tolerance = values.next();
        // Both deviations start at 0, so a path that writes neither still agrees.
        double deviation = 0;
        double expectedDeviation = 0;
        const int32_t verdict = tovrak3Math_povCheckValueAbs(measured, reference, tolerance, &deviation);
        const int32_t expected = reference::povCheckValueAbs(measured, reference, tolerance, &expectedDeviation);
        // Bit patterns must match, so signed zeros and NaN payloads count; only the first ten
        // differences are printed.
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
    for (int i = 0; i < kDrawnInputs; ++i) {
        // Every other draw uses normValue 100, a quarter use reference 0, and a fifth put measured
        // within a drawn thousandth of the reference.
        double normValue = i % 2 ? 100.0 : values.next();
        double reference = i % 4 == 0 ? 0.0 : values.next();
        double measured = i % 5 == 0 ? reference + values.next() * 1e-3 : values.next();
        double tolerance = values.next();
        // The draws for every seventh input are overwritten: random() % 9 of 0 gives (2147483648 -
        // 4.5) / 10 = 214748364.35, 8 gives 214748365.15; tolerances run 1.0 to 9.9.
        if (i % 7 == 0) {
            // A count near 2^31 against a tolerance of class -1: a deviation
            // of about 214748364.8 percent, a few tenths to either side.
            normValue = 100.0;
            reference = 0.0;
            measured = (2147483648.0 + static_cast<double>(random() % 9) - 4.5) / 10.0;
            tolerance = 1.0 + static_cast<double>(random() % 90) / 10.0;
        }
        // 32-byte buffers; strcmp compares the texts up to their NULs.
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
                ADD_FAILURE() << std::hexfloat << normValue << " " << reference << " " << measured << " " << tolerance
                              << ": [" << toleranceText << "|" << deviationText << "] expected [" << expectedTolerance
                              << "|" << expectedDeviation << "]";
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

// Every code word, at full scales that take each path: the exact step, the
// general path of the tiny ones whose step is subnormal, zeros, the largest
// values, the non-finite ones; at each start offset and length around the
// eight-sample rounds.
class TranslationDifferential : public testing::Test {
protected:
    static std::vector<uint16_t> everyCodeWord() {
        std::vector<uint16_t> codes(65536);
        for (uint32_t i = 0; i < codes.size(); ++i) {
            codes[i] = static_cast<uint16_t>(i * 40503u);  // odd multiplier: every word once, shuffled
        }
        return codes;
    }

    // Fixed scales followed by 16 random bit patterns from a fixed-seed generator.
    static std::vector<double> fullScales() {
        std::vector<double> scales = {10.0,
                                      -10.0,
                                      0.1,
                                      1.0 / 3,
                                      0.0,
                                      -0.0,
                                      1e-300,
                                      1e300,
                                      std::numeric_limits<double>::max(),
                                      -std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::min(),
                                      std::numeric_limits<double>::denorm_min(),
                                      -std::numeric_limits<double>::denorm_min(),
                                      0x1p-1009,
                                      0x1p-1010,
                                      0x1.fffffffffffffp-1010,
                                      0x1.0000000000001p-1009,
                                      3e-310,
                                      -1e-320,
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN(),
                                      doubleFromBits(0xFFF8000000000123),
                                      doubleFromBits(0x7FF0000000000001)};
        std::mt19937_64 random(5);
        for (int i = 0; i < 16; ++i) {
            scales.push_back(doubleFromBits(random()));
        }
        return scales;
    }
};

TEST_F(TranslationDifferential, EveryCodeWordMatchesTheReference) {
    const std::vector<uint16_t> codes = everyCodeWord();
    const auto count = static_cast<int32_t>(codes.size());
    std::vector<double> results(codes.size());
    std::vector<double> expected(codes.size());
    for (const double fullScale : fullScales()) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << fullScale);
        tovrak3Math_translateResults(fullScale, codes.data(), results.data(), count);
        reference::translateResults(fullScale, codes.data(), expected.data(), count);
        // Counting differences, rather than one expectation per element, keeps a failing scale to
        // one message.
        int differences = 0;
        for (size_t i = 0; i < codes.size(); ++i) {
            differences += bitsOf(results[i]) != bitsOf(expected[i]) ? 1 : 0;
        }
        EXPECT_EQ(differences, 0);
    }
}

TEST_F(TranslationDifferential, EveryCodeWordMatchesTheReferenceInBinary32) {
    const std::vector<uint16_t> codes = everyCodeWord();
    const auto count = static_cast<int32_t>(codes.size());
    std::vector<float> results(codes.size());
    std::vector<float> expected(codes.size());
    // Binary32 scales at the float subnormal and NaN edges, then each double scale narrowed to
    // float.
    std::vector<float> scales = {std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::min(),
                                 0x1p-113f,
                                 0x1p-114f,
                                 0x1.fffffep-114f,
                                 0x1.000002p-113f,
                                 3e-40f,
                                 std::numeric_limits<float>::max(),
                                 floatFromBits(0x7FC00123),
                                 floatFromBits(0x7F800001),
                                 floatFromBits(0xFFC00000)};
    for (const double fullScale : fullScales()) {
        scales.push_back(static_cast<float>(fullScale));
    }
    for (const float fullScale : scales) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << fullScale);
        tovrak3Math_translateResultsFloat(fullScale, codes.data(), results.data(), count);
        reference::translateResultsFloat(fullScale, codes.data(), expected.data(), count);
        int differences = 0;
        for (size_t i = 0; i < codes.size(); ++i) {
            differences += bitsOf(results[i]) != bitsOf(expected[i]) ? 1 : 0;
        }
        EXPECT_EQ(differences, 0);
    }
}

// Both members through one pair of functions, so that every block test
// below holds for each.
void translate(double fullScale, const uint16_t* codes, double* results, int32_t count) {
    tovrak3Math_translateResults(fullScale, codes, results, count);
}
void translate(double fullScale, const uint16_t* codes, float* results, int32_t count) {
    // The full scale is narrowed to float here, as in the reference overload.
    tovrak3Math_translateResultsFloat(static_cast<float>(fullScale), codes, results, count);
}
void translateReference(double fullScale, const uint16_t* codes, double* results, int32_t count) {
    reference::translateResults(fullScale, codes, results, count);
}
void translateReference(double fullScale, const uint16_t* codes, float* results, int32_t count) {
    reference::translateResultsFloat(static_cast<float>(fullScale), codes, results, count);
}

template <typename Result>
void expectEveryStartAndLengthAroundTheRoundsOfEight(const std::vector<uint16_t>& codes) {
    // Elements a call must not write keep this marker.
    const Result marker = -12345;
    // start shifts both codes and results by 0 to 7; count 0 to 33 covers four rounds of eight
    // plus every tail; start + count stays within the 48 elements.
    for (int32_t start = 0; start < 8; ++start) {
        for (int32_t count = 0; count <= 33; ++count) {
            SCOPED_TRACE(testing::Message() << "start " << start << ", count " << count);
            std::vector<Result> results(48, marker);
            std::vector<Result> expected(48, marker);
            translate(0.1, codes.data() + start, results.data() + start, count);
            translateReference(0.1, codes.data() + start, expected.data() + start, count);
            // All 48 elements are compared, so a write before start or past count shows as a
            // marker mismatch.
            for (size_t i = 0; i < results.size(); ++i) {
                EXPECT_EQ(bitsOf(results[i]), bitsOf(expected[i])) << "at " << i;
            }
        }
    }
}

TEST_F(TranslationDifferential, EveryStartAndLengthAroundTheRoundsOfEight) {
    const std::vector<uint16_t> codes = everyCodeWord();
    expectEveryStartAndLengthAroundTheRoundsOfEight<double>(codes);
    expectEveryStartAndLengthAroundTheRoundsOfEight<float>(codes);
}

// Blocks far larger than the caches take another store path: results at
// every offset from 16-byte alignment, a length that leaves a tail, a marker
// after the end.
template <typename Result>
void expectLargeBlocksMatch(const std::vector<uint16_t>& codes) {
    const auto count = static_cast<int32_t>(codes.size());
    const Result marker = -12345;
    // Offsets 0 and 1 for double, 0 to 3 for float: every element-aligned position within 16
    // bytes.
    for (size_t offset = 0; offset * sizeof(Result) < 16; ++offset) {
        SCOPED_TRACE(testing::Message() << "results " << offset * sizeof(Result) << " bytes past the start");
        // Four spare elements hold the marker, enough for the largest offset plus one past the
        // end.
        std::vector<Result> results(static_cast<size_t>(count) + 4, marker);
        std::vector<Result> expected(static_cast<size_t>(count) + 4, marker);
        translate(0.1, codes.data(), results.data() + offset, count);
        translateReference(0.1, codes.data(), expected.data() + offset, count);
        size_t differences = 0;
        for (size_t i = 0; i < results.size(); ++i) {
            differences += bitsOf(results[i]) != bitsOf(expected[i]) ? 1 : 0;
        }
        EXPECT_EQ(differences, 0u);
        // The element just past the block must keep its marker.
        EXPECT_EQ(results[static_cast<size_t>(count) + offset], marker);
    }
}

TEST_F(TranslationDifferential, BlocksLargerThanTheCaches) {
    const std::vector<uint16_t> pattern = everyCodeWord();
    // 2^20 + 13 words: the 65536-word pattern sixteen times, then 13 more, a length that leaves a
    // tail past the rounds of eight.
    std::vector<uint16_t> codes((1 << 20) + 13);
    for (size_t i = 0; i < codes.size(); ++i) {
        codes[i] = pattern[i % pattern.size()];
    }
    expectLargeBlocksMatch<double>(codes);
    expectLargeBlocksMatch<float>(codes);
}

}  // namespace
