// Raw code translation, both members, through the library's exports.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "test_support.h"
#include "tovrak3_math.h"

using testing_support::bitsOf;
using testing_support::doubleFromBits;
using testing_support::floatFromBits;

namespace {

// Calls the block export with a count of one, so each test can ask for a single code word and
// compare it by value or by bits.
double translateOne(double fullScale, uint16_t codeWord) {
    double result = 0;
    tovrak3Math_translateResults(fullScale, &codeWord, &result, 1);
    return result;
}

float translateOneFloat(float fullScale, uint16_t codeWord) {
    float result = 0;
    tovrak3Math_translateResultsFloat(fullScale, &codeWord, &result, 1);
    return result;
}

// One code word and its result at full scale 10; the expected values below follow 10 * (k - 8192)
// / 8192 with k the low 14 bits, e.g. 0x3FFF gives k = 16383 and 10 * 8191 / 8192 =
// 9.998779296875.
struct CodeCase {
    uint16_t codeWord;
    double expected;  // for fullScale = 10
};

// Bits 14 and 15 are ignored: 0x4000, 0x8000 and 0xC000 all have k = 0 and give -10, while 0x6000,
// 0xA000 and 0xE000 have k = 8192 and give zero.
TEST(TranslateResults, TellingCodeWordsAtFullScaleTen) {
    const CodeCase cases[] = {
        {0x0000, -10.0},
        {0x0001, -9.998779296875},
        {0x1000, -5.0},
        {0x1FFF, -0.001220703125},
        {0x2000, 0.0},
        {0x2001, 0.001220703125},
        {0x3000, 5.0},
        {0x3FFF, 9.998779296875},
        {0x4000, -10.0},
        {0x8000, -10.0},
        {0xC000, -10.0},
        {0x6000, 0.0},
        {0xA000, 0.0},
        {0xE000, 0.0},
        {0xFFFF, 9.998779296875},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.codeWord);
        const double result = translateOne(10.0, c.codeWord);
        EXPECT_EQ(bitsOf(result), bitsOf(c.expected));  // +0 for the zero code, not -0
        // Negating the full scale negates every result bit for bit, so the zero code then gives -0
        // rather than +0.
        EXPECT_EQ(bitsOf(translateOne(-10.0, c.codeWord)), bitsOf(-c.expected));
    }
}

TEST(TranslateResults, SingleRoundingGivesTheseBitPatterns) {
    // Forming fullScale * k / 8192 - fullScale instead rounds twice and ends
    // one unit higher for both.
    EXPECT_EQ(bitsOf(translateOne(0.1, 0x3FFF)), 0x3FB998CCCCCCCCCDull);
    // 0x0805 has k = 2053, so the factor is -6139 / 8192.
    EXPECT_EQ(bitsOf(translateOne(0.1, 0x0805)), 0xBFB32F3333333333ull);
    EXPECT_EQ(bitsOf(translateOneFloat(floatFromBits(0x3DCCCCCD), 0x3FFF)), 0x3DCCC667u);
    EXPECT_EQ(bitsOf(translateOneFloat(floatFromBits(0x3DCCCCCD), 0x0001)), 0xBDCCC667u);
    // A full scale whose step loses bits as a float subnormal: scaling the
    // rounded step would give -0x1p-126.
    EXPECT_EQ(bitsOf(translateOneFloat(0x1.000002p-126F, 0x0000)), bitsOf(-0x1.000002p-126F));
    EXPECT_EQ(bitsOf(translateOne(0x1.0000000000001p-1022, 0x0000)), bitsOf(-0x1.0000000000001p-1022));
}

// A zero full scale times a negative factor is -0 and times a positive one is +0; a negative zero
// full scale flips both.
TEST(TranslateResults, ZeroFullScaleKeepsTheSignOfTheProduct) {
    // Steps of 0x111 keep every code below 0x4000, so no masked bits take part.
    for (uint32_t code = 0; code < 0x4000; code += 0x111) {
        SCOPED_TRACE(code);
        const bool below = code < 8192;
        EXPECT_EQ(std::signbit(translateOne(0.0, static_cast<uint16_t>(code))), below);
        EXPECT_EQ(std::signbit(translateOne(-0.0, static_cast<uint16_t>(code))), !below);
        EXPECT_EQ(std::signbit(translateOneFloat(0.0f, static_cast<uint16_t>(code))), below);
        EXPECT_EQ(std::signbit(translateOneFloat(-0.0f, static_cast<uint16_t>(code))), !below);
    }
}

// x86's results on every processor: a NaN full scale comes through made
// quiet with its sign and payload, infinity times zero is x86's default NaN.
struct NonFiniteCase {
    uint64_t fullScale;
    uint64_t below;  // codes under 8192
    uint64_t zero;   // code 8192
    uint64_t above;  // codes over 8192
};

// An infinite full scale gives infinities of the product's sign, except code 8192, where infinity
// times zero gives the NaN in the zero column.
TEST(TranslateResults, InfiniteAndNaNFullScaleGiveX86Bits) {
    const NonFiniteCase cases[] = {
        {0x7FF0000000000000, 0xFFF0000000000000, 0xFFF8000000000000, 0x7FF0000000000000},
        {0xFFF0000000000000, 0x7FF0000000000000, 0xFFF8000000000000, 0xFFF0000000000000},
        {0xFFF8000000000123, 0xFFF8000000000123, 0xFFF8000000000123, 0xFFF8000000000123},
        {0x7FF0000000000001, 0x7FF8000000000001, 0x7FF8000000000001, 0x7FF8000000000001},
        {0x7FF4000000000000, 0x7FFC000000000000, 0x7FFC000000000000, 0x7FFC000000000000},
    };
    const NonFiniteCase floatCases[] = {
        {0x7F800000, 0xFF800000, 0xFFC00000, 0x7F800000}, {0xFF800000, 0x7F800000, 0xFFC00000, 0xFF800000},
        {0xFFC00123, 0xFFC00123, 0xFFC00123, 0xFFC00123}, {0x7F800001, 0x7FC00001, 0x7FC00001, 0x7FC00001},
        {0x7FA00000, 0x7FE00000, 0x7FE00000, 0x7FE00000},
    };
    // A block, so that every sample of it is formed the same way; bits 14
    // and 15 set on some.
    const uint16_t codes[] = {0x0000, 0x2000, 0x3FFF, 0x1FFF, 0xE000, 0x2001, 0xC000, 0x6000, 0xFFFF};
    // Nine codes, so the results arrays get one extra slot after them.
    constexpr int32_t kCount = sizeof codes / sizeof codes[0];
    for (const NonFiniteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fullScale);
        double results[kCount + 1];
        // The slot after the last result must still hold 42 afterwards, showing that nothing is
        // written past the count.
        results[kCount] = 42.0;
        tovrak3Math_translateResults(doubleFromBits(c.fullScale), codes, results, kCount);
        for (int32_t i = 0; i < kCount; ++i) {
            // The expected column depends only on the masked code, so 0xE000 and 0x2000 expect the
            // same bits.
            const int32_t k = codes[i] & 0x3FFF;
            EXPECT_EQ(bitsOf(results[i]), k < 8192 ? c.below : k == 8192 ? c.zero : c.above) << "code " << codes[i];
        }
        EXPECT_EQ(results[kCount], 42.0);
    }
    for (const NonFiniteCase& c : floatCases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fullScale);
        float results[kCount + 1];
        results[kCount] = 42.0F;
        // The float cases share the struct's 64-bit fields, so their bits are narrowed back to 32
        // before use.
        tovrak3Math_translateResultsFloat(floatFromBits(static_cast<uint32_t>(c.fullScale)), codes, results, kCount);
        for (int32_t i = 0; i < kCount; ++i) {
            const int32_t k = codes[i] & 0x3FFF;
            EXPECT_EQ(bitsOf(results[i]), k < 8192 ? c.below : k == 8192 ? c.zero : c.above) << "code " << codes[i];
        }
        EXPECT_EQ(results[kCount], 42.0F);
    }
}

// A zero or negative count, down to the lowest int32_t, must write nothing, and with null code and
// result pointers the calls must not read or write through them.
TEST(TranslateResults, EmptyBlocksTouchNothing) {
    const uint16_t codes[1] = {0x3FFF};
    for (int32_t count : {0, -1, std::numeric_limits<int32_t>::min()}) {
        double marker = 42.0;
        float markerFloat = 42.0f;
        tovrak3Math_translateResults(10.0, codes, &marker, count);
        tovrak3Math_translateResultsFloat(10.0f, codes, &markerFloat, count);
        EXPECT_EQ(marker, 42.0);
        EXPECT_EQ(markerFloat, 42.0f);
        tovrak3Math_translateResults(10.0, nullptr, nullptr, count);
        tovrak3Math_translateResultsFloat(10.0f, nullptr, nullptr, count);
    }
}

// The block results must equal one-by-one results, and the eight trailing slots stay at 42, for
// counts on both sides of 4 and 32.
TEST(TranslateResults, WritesExactlyCountResults) {
    std::vector<uint16_t> codes(64);
    for (size_t i = 0; i < codes.size(); ++i) {
        // Codes run 0x0000, 0x0101, up to 0x3F3F at i = 63, all under 0x4000.
        codes[i] = static_cast<uint16_t>(i * 257);
    }
    for (int32_t count : {1, 4, 5, 31, 33}) {
        SCOPED_TRACE(count);
        std::vector<double> results(static_cast<size_t>(count) + 8, 42.0);
        std::vector<float> resultsFloat(static_cast<size_t>(count) + 8, 42.0f);
        tovrak3Math_translateResults(10.0, codes.data(), results.data(), count);
        tovrak3Math_translateResultsFloat(10.0f, codes.data(), resultsFloat.data(), count);
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(results[static_cast<size_t>(i)], translateOne(10.0, codes[static_cast<size_t>(i)]));
            EXPECT_EQ(resultsFloat[static_cast<size_t>(i)], translateOneFloat(10.0f, codes[static_cast<size_t>(i)]));
        }
        for (size_t i = static_cast<size_t>(count); i < results.size(); ++i) {
            EXPECT_EQ(results[i], 42.0);
            EXPECT_EQ(resultsFloat[i], 42.0f);
        }
    }
}

// Whether `rounded` is the binary64 (or binary32) value nearest to the exact
// value `exact` + `error`, ties to even, told from the exact error alone.
template <typename T>
bool isNearest(T rounded, long double errorTowardExact) {
    // A zero error means the exact value is representable and the rounding had nothing to choose.
    if (errorTowardExact == 0) {
        return true;
    }
    // The competing candidate is the neighbour on the side where the exact value lies; the gap to
    // it is the only spacing that decides.
    const T neighbour = std::nextafter(
        rounded, errorTowardExact > 0 ? std::numeric_limits<T>::infinity() : -std::numeric_limits<T>::infinity());
    const long double gap = std::fabs(static_cast<long double>(neighbour) - static_cast<long double>(rounded));
    const long double distance = std::fabs(errorTowardExact);
    // Under half the gap away, `rounded` is strictly nearer; over half, the neighbour is.
    if (distance * 2 < gap) {
        return true;
    }
    if (distance * 2 > gap) {
        return false;
    }
    // A tie goes to the even significand.
    int exponent;
    // frexp puts the significand in [0.5, 1); scaling by 2 to the digits makes it an integer whose
    // lowest bit is the last significand bit. For rounded = 1.0 with error 2^-53 as a double: the
    // gap is 2^-52, a tie, the scaled significand is 2^52, even, so true.
    const T significand = std::frexp(rounded, &exponent);
    const long double scaled = std::ldexp(static_cast<long double>(significand), std::numeric_limits<T>::digits);
    return std::fmod(scaled, 2.0L) == 0;
}

// All 65536 code words, including those with bits 14 and 15 set, are checked at each full scale
// for both exports.
TEST(TranslateResults, EveryCodeWordIsCorrectlyRounded) {
    // The exact error of a binary64 product is fma(a, b, -rounded); for
    // binary32 the binary64 product itself is exact. Neither repeats the
    // library's formula.
    // The last two have steps that lose bits, as float and as double.
    const double fullScales[] = {10.0,       0.1,       3.3,           -7.25e-3,        1.0 / 3.0,
                                 123456.789, -2.5e-200, 6.02214076e23, 0x1.000002p-126, -0x1.0000000000001p-1022};
    std::vector<uint16_t> codes(65536);
    for (size_t i = 0; i < codes.size(); ++i) {
        codes[i] = static_cast<uint16_t>(i);
    }
    std::vector<double> results(codes.size());
    std::vector<float> resultsFloat(codes.size());
    for (double fullScale : fullScales) {
        SCOPED_TRACE(fullScale);
        // The float export is given the float-rounded full scale, and its reference product below
        // is built from that same value.
        const float fullScaleFloat = static_cast<float>(fullScale);
        tovrak3Math_translateResults(fullScale, codes.data(), results.data(), static_cast<int32_t>(codes.size()));
        tovrak3Math_translateResultsFloat(fullScaleFloat, codes.data(), resultsFloat.data(),
                                          static_cast<int32_t>(codes.size()));
        int wrong = 0;
        for (size_t i = 0; i < codes.size(); ++i) {
            // The same mask as the export, so codes above 0x3FFF are checked against their low 14
            // bits.
            const int k = static_cast<int>(i & 0x3FFF);
            // k - 8192 fits in 14 bits and 8192 is a power of two, so the quotient is exact.
            const double units = (k - 8192) / 8192.0;  // exact
            const double error = std::fma(fullScale, units, -results[i]);
            // A 24-bit float times a factor of at most 14 bits fits in a double's 53 bits, so this
            // product is exact.
            const long double exactFloatProduct = static_cast<long double>(fullScaleFloat) * (k - 8192) / 8192;
            const long double errorFloat = exactFloatProduct - static_cast<long double>(resultsFloat[i]);
            if (!isNearest(results[i], error) || !isNearest(resultsFloat[i], errorFloat)) {
                ++wrong;
            }
        }
        // Each code that misses the nearest value adds one, so any count above zero fails for that
        // full scale.
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
