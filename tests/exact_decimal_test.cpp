// The exact decimal conversions against the C library's correctly rounding
// ones (glibc): digits against "%.*e", values read back against strtod, on
// the cases the fast paths hand over to them.
#include "decimal/exact_decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "test_support.h"

using testing_support::doubleFromBits;

namespace {

// Subnormals, the far decades at both ends, exact decimal ties, and values
// anywhere in the range.
std::vector<double> hardMagnitudes() {
    std::vector<double> values = {std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(),
                                  0.125,  // 1.25e-01: a tie at two digits
                                  0.5,
                                  2.5,
                                  12345665.0,  // a tie at seven digits
                                  12345675.0,
                                  9.5,
                                  9.95,
                                  999999.5,
                                  9999999.5,
                                  1e23,
                                  4.940656458412465e-324,
                                  2.4703282292062327e-323};
    std::mt19937_64 random(31);
    for (int i = 0; i < 4000; ++i) {
        const uint64_t bits = random() >> 1;  // positive
        switch (i % 4) {
            case 0:
                values.push_back(doubleFromBits(bits & ((uint64_t{1} << 52) - 1)));
                break;  // subnormal
            case 1:
                values.push_back(
                    doubleFromBits((bits & ((uint64_t{1} << 52) - 1)) | (static_cast<uint64_t>(1 + i % 60) << 52)));
                break;  // the lowest decades
            case 2:
                values.push_back(
                    doubleFromBits((bits & ((uint64_t{1} << 52) - 1)) | (static_cast<uint64_t>(2046 - i % 60) << 52)));
                break;  // the highest decades
            default: {
                const double value = doubleFromBits(bits);
                values.push_back(std::isfinite(value) && value != 0.0 ? value : 1.0);
            }
        }
    }
    // Exact ties: odd multiples of five at the digit after the last kept.
    for (int shift = 1; shift < 40; ++shift) {
        values.push_back(std::ldexp(static_cast<double>(2 * shift + 1), -shift));
    }
    return values;
}

TEST(ExactDecimal, DigitsEqualTheCLibrarysRounding) {
    int differences = 0;
    for (const double value : hardMagnitudes()) {
        for (const int digits : {2, 3, 7}) {
            char text[64];
            std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
            char* end = nullptr;
            uint64_t expectedDigits = 0;
            for (const char* c = text; *c != 'e'; ++c) {
                if (*c != '.') {
                    expectedDigits = expectedDigits * 10 + static_cast<uint64_t>(*c - '0');
                }
                end = const_cast<char*>(c) + 2;
            }
            const long expectedExponent = std::strtol(end, nullptr, 10);
            const tovrak3::ExactDigits exact = tovrak3::exactDigits(value, digits);
            if (exact.digits != expectedDigits || exact.exponent != expectedExponent) {
                if (++differences <= 10) {
                    ADD_FAILURE() << std::hexfloat << value << " to " << digits << " digits: " << exact.digits << "e"
                                  << exact.exponent << ", expected " << text;
                }
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

TEST(ExactDecimal, ValuesReadBackAsStrtodReadsThem) {
    std::mt19937_64 random(37);
    int differences = 0;
    auto check = [&differences](uint64_t digits, int32_t exponent) {
        char text[48];
        std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(digits), exponent);
        const double expected = std::strtod(text, nullptr);
        const double read = tovrak3::exactDecimalToDouble(digits, exponent);
        if (testing_support::bitsOf(read) != testing_support::bitsOf(expected)) {
            if (++differences <= 10) {
                ADD_FAILURE() << text << ": " << std::hexfloat << read << ", expected " << expected;
            }
        }
    };
    for (int32_t exponent = -330; exponent <= 302; ++exponent) {
        for (int i = 0; i < 40; ++i) {
            check(1000000 + random() % 9000000, exponent);
        }
    }
    // Around the smallest subnormal and its half, and the largest value.
    for (const uint64_t digits : {2470328ull, 2470329ull, 4940656ull, 4940657ull, 7410984ull, 9881312ull}) {
        check(digits, -330);
    }
    check(1797693, 302);
    // Just below a power of two the gap to the next value down is half the
    // gap up: 2^60 - 100 lies beyond the midpoint of the smaller gap.
    check(1152921504606846876ull, 0);  // 2^60 - 100: down to 2^60 - 128
    check(1152921504606846912ull, 0);  // 2^60 - 64: a tie, to the even 2^60
    check(1152921504606846913ull, 0);  // just above it: 2^60
    // 2^k less 0.7 of the gap below it, in 19 digits, across the range: each
    // rounds down, which a symmetric midpoint would miss.
    const struct {
        uint64_t digits;
        int32_t exponent;
    } belowPowersOfTwo[] = {
        {8900295434028804544ull, -326}, {1183052186166774580ull, -289}, {1901091566295159612ull, -229},
        {3054936363499604343ull, -169}, {4909093465297726008ull, -109}, {7888609052210117178ull, -49},
        {9536743164062498941ull, -25},  {1152921504606846848ull, 0},    {1267650600228229261ull, 12},
        {2037035976334485860ull, 72},   {3273390607896141507ull, 132},  {5260135901548372923ull, 192},
        {8452712498170643003ull, 252},  {1123558209288947318ull, 289},
    };
    for (const auto& below : belowPowersOfTwo) {
        check(below.digits, below.exponent);
    }
    // Seven-digit renderings of every hard magnitude, as the check reads them.
    for (const double value : hardMagnitudes()) {
        const tovrak3::ExactDigits exact = tovrak3::exactDigits(value, 7);
        check(exact.digits, exact.exponent - 6);
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace
