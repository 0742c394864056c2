// The percent-of-value check through the library's export: verdicts and the
// two report texts, byte for byte, written into the smallest buffers a caller
// may pass.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "test_support.h"
#include "tovrak3_math.h"

using testing_support::GuardedText;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct ProcResult {
    int32_t verdict;
    std::string toleranceText;
    std::string deviationText;
};

// Runs the check into guarded 10-byte buffers and fails the test if anything
// outside a text and its terminating zero was written.
ProcResult runCheck(double normValue, double reference, double measured, double tolerance) {
    GuardedText toleranceText;
    GuardedText deviationText;
    const int32_t verdict = tovrak3Math_povCheckValueProc(normValue, reference, measured, tolerance,
                                                          toleranceText.text(), deviationText.text());
    EXPECT_TRUE(toleranceText.guardsIntact() && deviationText.guardsIntact());
    EXPECT_TRUE(toleranceText.untouchedAfterText() && deviationText.untouchedAfterText());
    return {verdict, toleranceText.str(), deviationText.str()};
}

struct ProcCase {
    double normValue;
    double reference;
    double measured;
    double tolerance;
    int32_t verdict;
    const char* toleranceText;
    const char* deviationText;
};

void expectCase(const ProcCase& c) {
    SCOPED_TRACE(testing::Message() << "normValue " << c.normValue << ", reference " << c.reference << ", measured "
                                    << c.measured << ", tolerance " << c.tolerance);
    const ProcResult result = runCheck(c.normValue, c.reference, c.measured, c.tolerance);
    EXPECT_EQ(result.verdict, c.verdict);
    EXPECT_EQ(result.toleranceText, c.toleranceText);
    EXPECT_EQ(result.deviationText, c.deviationText);
}

// Whole checks: the deviation is counted in units of the tolerance's class,
// judged, reduced to two digits and shown at the class it ends at.
TEST(CheckValueProc, WholeChecks) {
    const ProcCase cases[] = {
        {100, 50, 51, 1.5, 0, "   1.5", "    1.0"},
        {100, 50, 48, 1.5, 1, "   1.5", "  -2.0"},
        {-100, 0, 1, 1.5, 0, "   1.5", "  -1.0"},
        {100, 0, 0.25, 1, 0, "   1.0", "    0.3"},    // 2.5 units count up
        {100, 0, 25.25, 25, 0, "    25", "     25"},  // equal to the mantissa passes
        {100, 0, 25.5, 25, 1, "    25", "     26"},   // one more fails
        {100, 0, 3.25, 0.5, 1, "  0.50", "    3.3"},
        {100, 0, 10.4925, 0.5, 1, "  0.50", "     11"},  // 1049 -> 105 -> 11
        {100, 0, 0.001, 0.5, 0, "  0.50", "   0.01"},    // raised from 0
        {100, 7, 7, 0, 0, "   0.0", "    0.0"},
        {100, 0, 1e-9, 0, 1, "   0.0", "    0.1"},
        {100, 0, 1e-9, -1.5, 1, "   0.0", "    0.1"},
        {100, 0, 10, 9.96, 0, "  10.0", "     10"},
        {100, 0, 10.25, 9.96, 1, "  10.0", "     10"},
        {100, 0, 0.13, 0.1249, 0, "  0.13", "   0.13"},
        {100, 0, 0.135, 0.1249, 1, "  0.13", "   0.14"},
        {100, 0, 150, 1.5, 1, "   1.5", ">100.0"},
        {100, 0, 99.94, 1.5, 1, "   1.5", ">100.0"},        // 999 -> 100 -> 10 at class 1
        {100, 0, 214748364.7, 1.5, 1, "   1.5", ">100.0"},  // the largest count
        {100, 0, 214748364.8, 1.5, 1, "   1.5", ">100.0"},  // just past it
        {100, 0, 0.05, 1e-10, 1, "1.0e-10", ">100.0"},
        {100, 0, 0.01, 1e-10, 1, "1.0e-10", "  0.010"},
        {0, 1, 2, 1.5, 1, "   1.5", ">100.0"},
        {0, 1, 0.5, 1.5, 1, "   1.5", "> -100.0"},
        {0, 1, 1, 1.5, 1, "   1.5", ">100.0"},
        {100, 1, kNaN, 1.5, 1, "   1.5", ">100.0"},
        {100, 0, 0.25, kNaN, 1, "   0.0", "    0.3"},
        {100, 3, 3, kNaN, 0, "   0.0", "    0.0"},
        {-100, 5, 5, 1.5, 0, "   1.5", "    0.0"},  // -0 deviation is not negative
        {100, kInf, kInf, 1.5, 1, "   1.5", ">100.0"},
        {kNaN, 1, 1, 1.5, 1, "   1.5", ">100.0"},
    };
    for (const ProcCase& c : cases) {
        expectCase(c);
    }
}

// Against a tolerance of 100 percent or more every deviation starts at class
// 1 or above. Deviations that round to fewer than 100 whole percent are shown
// in whole percent, larger ones as the fixed text; the verdict still compares
// the counts at the tolerance's class.
TEST(CheckValueProc, ToleranceOfHundredPercentOrMore) {
    const ProcCase cases[] = {
        {100, 0, 120, 150, 0, "1.5e+02", ">100.0"},
        {100, 0, -120, 150, 0, "1.5e+02", "> -100.0"},
        {100, 0, 42, 150, 0, "1.5e+02", "     42"},
        {100, 0, -42, 150, 0, "1.5e+02", "   -42"},
        {100, 0, 99.4, 150, 0, "1.5e+02", "     99"},
        {100, 0, 99.5, 150, 0, "1.5e+02", ">100.0"},
        {100, 0, 0, 150, 0, "1.5e+02", "      0"},
        {100, 0, 0.2, 150, 0, "1.5e+02", "      1"},  // too small to show still counts one
        {100, 0, 160, 150, 1, "1.5e+02", ">100.0"},
        {100, 0, 30, 99.96, 0, "1.0e+02", "     30"},
        {100, 0, 30, -150, 1, "-1.5e+02", "     30"},
        {100, 0, 5e9, 150, 1, "1.5e+02", ">100.0"},
    };
    for (const ProcCase& c : cases) {
        expectCase(c);
    }
}

struct ToleranceTextCase {
    double tolerance;
    const char* text;
};

TEST(CheckValueProc, ToleranceTexts) {
    const ToleranceTextCase cases[] = {
        {25, "    25"},
        {12.3, "    12"},
        {2.5, "   2.5"},
        {1.25, "   1.3"},
        {0.25, "  0.25"},
        {0.025, " 0.025"},
        {0.0025, "0.0025"},
        {0.00025, "0.00025"},
        {0.0001, "0.00010"},
        {250, "2.5e+02"},
        {0.00005, "5.0e-05"},
        {0.00001249, "1.2e-05"},
        {100, "1.0e+02"},
        {99.94, "   100"},
        {99.96, "1.0e+02"},
        {0.1249, "  0.13"},
        {1e-10, "1.0e-10"},
        {1e-300, "1.0e-300"},
        {1e300, "1.0e+300"},
        {-1.5, "   0.0"},
        {-150, "-1.5e+02"},
        {-1e-300, "-1.0e-300"},
        {0.0, "   0.0"},
        {-0.0, "   0.0"},
        {kNaN, "   0.0"},
        {kInf, "   0.0"},
        {-kInf, "   0.0"},
        {-kNaN, "   0.0"},
        {std::numeric_limits<double>::denorm_min(), "4.9e-324"},
        {std::numeric_limits<double>::max(), "1.8e+308"},
        // A mantissa of 100 moves to the next class where its row has room
        // for two digits only.
        {99.6, "   100"},
        {9.96, "  10.0"},
        {0.996, "   1.0"},
        {0.0996, "  0.10"},
        {0.00996, " 0.010"},
        {0.000996, "0.0010"},
        {0.0000996, "1.0e-04"},
        // The exponent form rounds the tolerance itself to two digits: from
        // the rendering's three, or anew where the third is a 5 (1.249e-05
        // renders as 1.25e-05 but prints 1.2e-05).
        {0.0000124, "1.2e-05"},
        {0.0000126, "1.3e-05"},
        {-0.0000126, "-1.3e-05"},
        {-0.00001249, "-1.2e-05"},
        {0.00001251, "1.3e-05"},
        {0.00009944, "9.9e-05"},
        {0.00009951, "1.0e-04"},
        {-996, "-1.0e+03"},
    };
    for (const ToleranceTextCase& c : cases) {
        SCOPED_TRACE(c.tolerance);
        EXPECT_EQ(runCheck(100, 0, 0, c.tolerance).toleranceText, c.text);
    }
}

struct DeviationTextCase {
    double tolerance;
    double deviation;  // percent, with normValue 100 and reference 0
    const char* text;
};

TEST(CheckValueProc, DeviationTexts) {
    const DeviationTextCase cases[] = {
        // Every class with a fixed-point row, both signs, counts below ten
        // keeping their leading zero.
        {25, 25, "     25"},
        {25, -25, "   -25"},
        {25, 1, "      1"},
        {25, -1, "    -1"},
        {2.5, 2.5, "    2.5"},
        {2.5, -2.5, "  -2.5"},
        {2.5, 0.5, "    0.5"},
        {2.5, -0.5, "  -0.5"},
        {0.25, 0.25, "   0.25"},
        {0.25, -0.25, "  -0.25"},
        {0.25, 0.05, "   0.05"},
        {0.25, -0.05, "  -0.05"},
        {0.025, 0.025, "  0.025"},
        {0.025, -0.025, " -0.025"},
        {0.0025, 0.0025, " 0.0025"},
        {0.0025, -0.0025, "-0.0025"},
        {0.00025, 0.00025, " 0.00025"},
        {0.00025, -0.00025, "-0.00025"},
        // Zero deviations show the zeros of the tolerance's class.
        {25, 0, "      0"},
        {0.25, 0, "   0.00"},
        {0.00025, 0, " 0.00000"},
        // Reduction to a coarser class.
        {0.25, 3.7, "    3.7"},
        {0.25, -3.7, "  -3.7"},
        {25, 99.4, "     99"},
        {25, 99.5, ">100.0"},
        {25, -99.6, "> -100.0"},
        {2.5, 150, ">100.0"},
        {2.5, -150, "> -100.0"},
        // Classes below the fixed-point rows take the exponent form of the
        // magnitude, unless the reduction lifts them into a row.
        {0.00005, 0.0000025, "2.5e-06"},
        {0.00005, -0.0000025, "-2.5e-06"},
        {0.00005, 0.00025, " 0.00025"},
        {1e-300, -1e-300, "-1.0e-300"},
        {0.00005, 0, "0.0e+00"},
    };
    for (const DeviationTextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance << ", deviation " << c.deviation);
        EXPECT_EQ(runCheck(100, 0, c.deviation, c.tolerance).deviationText, c.text);
    }
}

TEST(CheckValueProc, NullTextPointersChangeNothingElse) {
    const double calls[][4] = {
        {100, 50, 48, 1.5}, {100, 0, 0.001, 0.5}, {0, 1, 0.5, 1.5}, {100, 0, 0.0000025, 0.00005}, {100, 0, 42, 150},
    };
    for (const auto& call : calls) {
        const ProcResult full = runCheck(call[0], call[1], call[2], call[3]);
        GuardedText toleranceText;
        GuardedText deviationText;
        EXPECT_EQ(tovrak3Math_povCheckValueProc(call[0], call[1], call[2], call[3], nullptr, deviationText.text()),
                  full.verdict);
        EXPECT_EQ(deviationText.str(), full.deviationText);
        EXPECT_EQ(tovrak3Math_povCheckValueProc(call[0], call[1], call[2], call[3], toleranceText.text(), nullptr),
                  full.verdict);
        EXPECT_EQ(toleranceText.str(), full.toleranceText);
        EXPECT_EQ(tovrak3Math_povCheckValueProc(call[0], call[1], call[2], call[3], nullptr, nullptr), full.verdict);
    }
}

TEST(CheckValueProc, OneBufferForBothTextsEndsWithTheDeviation) {
    GuardedText shared;
    EXPECT_EQ(tovrak3Math_povCheckValueProc(100, 50, 48, 1.5, shared.text(), shared.text()), 1);
    EXPECT_EQ(shared.str(), "  -2.0");
    EXPECT_TRUE(shared.guardsIntact());
}

TEST(CheckValueProc, ExchangingTheValuesTurnsOnlyTheSign) {
    const double pairs[][2] = {{50, 48}, {0, 0.001}, {3, 3.0000001}, {0, 10.4925}};
    for (const auto& pair : pairs) {
        const ProcResult forward = runCheck(100, pair[0], pair[1], 0.5);
        const ProcResult backward = runCheck(100, pair[1], pair[0], 0.5);
        EXPECT_EQ(forward.verdict, backward.verdict);
        EXPECT_EQ(forward.toleranceText, backward.toleranceText);
        EXPECT_NE(forward.deviationText, backward.deviationText);
    }
}

}  // namespace
