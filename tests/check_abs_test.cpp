// The absolute deviation check through the library's export.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_support.h"
#include "tovrak3_math.h"

using testing_support::bitsOf;
using testing_support::doubleFromBits;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct AbsCase {
    double measured;
    double reference;
    double tolerance;
    double deviation;  // exactly what lands in deviationOut
    int32_t verdict;
};

const AbsCase kWorkedExamples[] = {
    {1.0000004, 1.0, 4e-7, 0.0, 0},
    {123.45671, 123.45674, 0.0, 0.0, 0},
    {2.000001, 2.0, 0.0, 1.000000000139778e-06, 1},
    {1.0000012, 1.0, 1e-6, 9.999999999177334e-07, 0},
    {1.0000016, 1.0, 1e-6, 2.0000000000575113e-06, 1},
    {1.1, 1.0, 0.1, 0.10000000000000009, 0},
    {3.5, 1.5, 2.0, 2.0, 0},
    {123456789, 123456700, 50, 100, 1},
    {123456789, 123456700, 100, 100, 0},
    {1001, 1000, 0.9999999995, 1.0, 0},
    {1001, 1000, 0.999999998, 1.0, 1},
    // 0.99999999895 times the margin factor stays below 1: pins the factor
    // to within 1e-10 of 1.000000001.
    {1001, 1000, 0.99999999895, 1.0, 1},
    {-1.23456789, 1.23456789, 2.469136, 2.469136, 0},
    {-1.23456789, 1.23456789, 2.469135, 2.469136, 1},
    {5.0, 5.0, -0.001, 0.0, 1},
    {5.0, 5.0, -0.0, 0.0, 0},
    {5.0, 4.0, kNaN, 1.0, 0},
    {1e308, -1e308, 1e308, kInf, 1},
    {kInf, 1.0, 1e300, kInf, 1},
    // 2^j * 10^23 lies exactly halfway between two binary64 values: read
    // back, it takes the even neighbour (that of the literal 1e23).
    {1.048576e29, 0.0, 0.0, 0x1.52d02c7e14af6p+96, 1},
    {2.097152e29, 0.0, 0.0, 0x1.52d02c7e14af6p+97, 1},
    {4.194304e29, 0.0, 0.0, 0x1.52d02c7e14af6p+98, 1},
    {8.388608e29, 0.0, 0.0, 0x1.52d02c7e14af6p+99, 1},
};

TEST(CheckValueAbs, WorkedExamplesBitForBit) {
    for (const AbsCase& c : kWorkedExamples) {
        SCOPED_TRACE(testing::Message() << c.measured << " against " << c.reference << " within " << c.tolerance);
        double deviation = -1.0;
        EXPECT_EQ(tovrak3Math_povCheckValueAbs(c.measured, c.reference, c.tolerance, &deviation), c.verdict);
        EXPECT_EQ(bitsOf(deviation), bitsOf(c.deviation));
        // The values enter only through their absolute difference.
        double swapped = -1.0;
        EXPECT_EQ(tovrak3Math_povCheckValueAbs(c.reference, c.measured, c.tolerance, &swapped), c.verdict);
        EXPECT_EQ(bitsOf(swapped), bitsOf(c.deviation));
        // A null out-value changes nothing else.
        EXPECT_EQ(tovrak3Math_povCheckValueAbs(c.measured, c.reference, c.tolerance, nullptr), c.verdict);
    }
}

// Every NaN deviation is the positive quiet NaN without payload, as on x86,
// whatever NaN came in and wherever it arose.
TEST(CheckValueAbs, NaNValuesGiveTheOneNaNDeviationAndPass) {
    const double nanPayload = doubleFromBits(0xFFF8000000000123);
    const double signalling = doubleFromBits(0x7FF0000000000001);
    const double pairs[][2] = {{kNaN, 1.0},       {1.0, -kNaN},       {nanPayload, 1.0},
                               {1.0, signalling}, {nanPayload, kInf}, {-kInf, signalling},
                               {kInf, kInf},      {-kInf, -kInf},     {signalling, nanPayload}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(testing::Message() << std::hex << bitsOf(pair[0]) << " " << bitsOf(pair[1]));
        double deviation = 0.0;
        EXPECT_EQ(tovrak3Math_povCheckValueAbs(pair[0], pair[1], 1.0, &deviation), 0);
        EXPECT_EQ(bitsOf(deviation), 0x7FF8000000000000U);
    }
}

TEST(CheckValueAbs, SevenDigitTiesAndTheEdgesOfTheRange) {
    // 12345665 lies halfway between two seven-digit decimals: a correctly
    // rounding conversion takes the even neighbour.
    double deviation = -1.0;
    tovrak3Math_povCheckValueAbs(12345665.0, 0.0, 0.0, &deviation);
    EXPECT_EQ(deviation, 12345660.0);
    tovrak3Math_povCheckValueAbs(12345675.0, 0.0, 0.0, &deviation);
    EXPECT_EQ(deviation, 12345680.0);
    // The smallest subnormal survives its round trip; the largest finite
    // value reads back below itself.
    tovrak3Math_povCheckValueAbs(std::numeric_limits<double>::denorm_min(), 0.0, 0.0, &deviation);
    EXPECT_EQ(deviation, std::numeric_limits<double>::denorm_min());
    tovrak3Math_povCheckValueAbs(std::numeric_limits<double>::max(), 0.0, 0.0, &deviation);
    EXPECT_EQ(deviation, 1.797693e308);
    // Signed zeros normalise to zero deviation.
    tovrak3Math_povCheckValueAbs(-0.0, 0.0, 0.0, &deviation);
    EXPECT_EQ(bitsOf(deviation), bitsOf(0.0));
}

}  // namespace
