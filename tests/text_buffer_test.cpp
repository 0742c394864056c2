// The report texts over a corpus that reaches every row of both text tables:
// each text, written into the smallest buffer a caller may pass (10 bytes
// between guard bytes), stays inside it, is at most 9 characters and its
// zero, and has the shape of one of the rows. Null pointers and one buffer
// shared by both texts are checked over the same corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"
#include "tovrak3_math.h"

using testing_support::GuardedText;

namespace {

struct CheckArguments {
    double normValue;
    double reference;
    double measured;
    double tolerance;
};

double decimal(long long digits, int exponent) {
    char text[48];
    std::snprintf(text, sizeof text, "%llde%d", digits, exponent);
    return std::strtod(text, nullptr);
}

// With normValue 100 and reference 0 the deviation is `measured` percent.
std::vector<CheckArguments> corpus() {
    std::vector<CheckArguments> calls;
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    // Tolerance classes from the exponent forms below the fixed-point rows
    // through every row to the ones above 100 percent, and the far ends
    // with three-digit exponents.
    std::vector<int> classes;
    for (int decimalClass = -9; decimalClass <= 3; ++decimalClass) {
        classes.push_back(decimalClass);
    }
    for (int decimalClass : {-325, -320, -301, -300, -150, -100, -99, 98, 99, 150, 300, 307}) {
        classes.push_back(decimalClass);
    }
    const long long counts[] = {0,   1,   5,   9,   10,  15,  50,   94,    95,        99,
                                100, 104, 105, 994, 995, 999, 1049, 99999, 2147483647};
    for (int decimalClass : classes) {
        std::vector<double> tolerances;
        for (long long mantissa : {10LL, 15LL, 25LL, 99LL}) {
            tolerances.push_back(decimal(mantissa, decimalClass));
            tolerances.push_back(-decimal(mantissa, decimalClass));
        }
        tolerances.push_back(decimal(996, decimalClass - 1));  // mantissa 100 at this class
        for (double tolerance : tolerances) {
            for (long long count : counts) {
                const double deviation = decimal(count, decimalClass);
                calls.push_back({100, 0, deviation, tolerance});
                calls.push_back({100, 0, -deviation, tolerance});
            }
        }
    }
    // Tolerances without digits, the overflow case, subnormal deviations.
    for (double tolerance : {0.0, -0.0, kNaN, kInf, -kInf, 1.5, 1e-300}) {
        for (double normValue : {100.0, 0.0, -0.0, kNaN}) {
            calls.push_back({normValue, 1, 2, tolerance});
            calls.push_back({normValue, 2, 1, tolerance});
            calls.push_back({normValue, 1, 1, tolerance});
        }
        for (double measured : {std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), kInf, -kInf}) {
            calls.push_back({100, 0, measured, tolerance});
        }
    }
    return calls;
}

// A row's texts as templates of their characters: '#' stands for any digit,
// '~' for the exponent's sign, every other character for itself.
struct Row {
    const char* name;
    std::vector<std::string> shapes;

    bool matches(const std::string& text) const {
        for (const std::string& shape : shapes) {
            if (shape.size() == text.size() &&
                std::equal(shape.begin(), shape.end(), text.begin(), [](char wanted, char actual) {
                    if (wanted == '#') return actual >= '0' && actual <= '9';
                    if (wanted == '~') return actual == '+' || actual == '-';
                    return wanted == actual;
                })) {
                return true;
            }
        }
        return false;
    }
};

const std::vector<Row>& exponentRows() {
    static const std::vector<Row> rows = {
        {"exponent form, two-digit exponent", {"#.#e~##"}},
        {"exponent form, three-digit exponent", {"#.#e~###"}},
        {"negative exponent form, two-digit exponent", {"-#.#e~##"}},
        {"negative exponent form, three-digit exponent", {"-#.#e~###"}},
    };
    return rows;
}

const std::vector<Row>& toleranceRows() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> fixed = {
            {"tolerance class 0", {"   100", "    ##", "     #"}},
            {"tolerance class -1", {"  ##.#", "   #.#"}},
            {"tolerance class -2", {"  0.##"}},
            {"tolerance class -3", {" 0.0##"}},
            {"tolerance class -4", {"0.00##"}},
            {"tolerance class -5", {"0.000##"}},
        };
        fixed.insert(fixed.end(), exponentRows().begin(), exponentRows().end());
        return fixed;
    }();
    return rows;
}

const std::vector<Row>& deviationRows() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> fixed = {
            {"deviation class 0", {"     ##", "      #"}},
            {"deviation class -1", {"    #.#"}},
            {"deviation class -2", {"   0.##"}},
            {"deviation class -3", {"  0.0##"}},
            {"deviation class -4", {" 0.00##"}},
            {"deviation class -5", {" 0.000##"}},
            {"negative deviation class 0", {"   -##", "    -#"}},
            {"negative deviation class -1", {"  -#.#"}},
            {"negative deviation class -2", {"  -0.##"}},
            {"negative deviation class -3", {" -0.0##"}},
            {"negative deviation class -4", {"-0.00##"}},
            {"negative deviation class -5", {"-0.000##"}},
            {"100 percent or more", {">100.0"}},
            {"-100 percent or less", {"> -100.0"}},
        };
        fixed.insert(fixed.end(), exponentRows().begin(), exponentRows().end());
        return fixed;
    }();
    return rows;
}

// Counts each text against the row whose shape it has; a text of no row's
// shape is a failure.
class RowTally {
public:
    explicit RowTally(const std::vector<Row>& rows) : rows_(rows) {}

    void add(const std::string& text, const CheckArguments& call) {
        for (const Row& row : rows_) {
            if (row.matches(text)) {
                ++hits_[row.name];
                return;
            }
        }
        ADD_FAILURE() << "\"" << text << "\" has the shape of no row; " << describe(call);
    }

    void expectEveryRowReached() const {
        for (const Row& row : rows_) {
            EXPECT_GT(hits_.count(row.name), 0u) << "the corpus never reaches the row: " << row.name;
        }
    }

    static std::string describe(const CheckArguments& c) {
        char text[160];
        std::snprintf(text, sizeof text, "normValue %a, reference %a, measured %a, tolerance %a", c.normValue,
                      c.reference, c.measured, c.tolerance);
        return text;
    }

private:
    const std::vector<Row>& rows_;
    std::map<std::string, int> hits_;
};

constexpr size_t kLongestText = 9;

struct Written {
    int32_t verdict;
    std::string toleranceText;
    std::string deviationText;
};

TEST(TextBuffers, EveryRowFitsTheSmallestBuffer) {
    const std::vector<CheckArguments> calls = corpus();
    RowTally toleranceTally(toleranceRows());
    RowTally deviationTally(deviationRows());
    for (const CheckArguments& c : calls) {
        GuardedText toleranceText;
        GuardedText deviationText;
        tovrak3Math_povCheckValueProc(c.normValue, c.reference, c.measured, c.tolerance, toleranceText.text(),
                                      deviationText.text());
        ASSERT_TRUE(toleranceText.guardsIntact() && deviationText.guardsIntact()) << RowTally::describe(c);
        ASSERT_TRUE(toleranceText.untouchedAfterText() && deviationText.untouchedAfterText()) << RowTally::describe(c);
        EXPECT_LE(toleranceText.str().size(), kLongestText) << RowTally::describe(c);
        EXPECT_LE(deviationText.str().size(), kLongestText) << RowTally::describe(c);
        toleranceTally.add(toleranceText.str(), c);
        deviationTally.add(deviationText.str(), c);
    }
    toleranceTally.expectEveryRowReached();
    deviationTally.expectEveryRowReached();
    std::printf("%zu calls, every row of both text tables reached\n", calls.size());
}

// A null pointer drops its text and changes nothing else: the verdict and the
// other text are those of the call with both buffers.
TEST(TextBuffers, NullPointersChangeNothingElse) {
    for (const CheckArguments& c : corpus()) {
        GuardedText fullTolerance;
        GuardedText fullDeviation;
        const int32_t verdict = tovrak3Math_povCheckValueProc(c.normValue, c.reference, c.measured, c.tolerance,
                                                              fullTolerance.text(), fullDeviation.text());
        GuardedText toleranceOnly;
        GuardedText deviationOnly;
        EXPECT_EQ(tovrak3Math_povCheckValueProc(c.normValue, c.reference, c.measured, c.tolerance, nullptr,
                                                deviationOnly.text()),
                  verdict);
        EXPECT_EQ(tovrak3Math_povCheckValueProc(c.normValue, c.reference, c.measured, c.tolerance, toleranceOnly.text(),
                                                nullptr),
                  verdict);
        EXPECT_EQ(tovrak3Math_povCheckValueProc(c.normValue, c.reference, c.measured, c.tolerance, nullptr, nullptr),
                  verdict);
        ASSERT_EQ(deviationOnly.str(), fullDeviation.str()) << RowTally::describe(c);
        ASSERT_EQ(toleranceOnly.str(), fullTolerance.str()) << RowTally::describe(c);
        ASSERT_TRUE(deviationOnly.guardsIntact() && deviationOnly.untouchedAfterText());
        ASSERT_TRUE(toleranceOnly.guardsIntact() && toleranceOnly.untouchedAfterText());
    }
}

// Both pointers at one buffer: the deviation text, written last, is what it
// holds; the tolerance text before it stayed inside the buffer too.
TEST(TextBuffers, OneSharedBufferEndsWithTheDeviation) {
    for (const CheckArguments& c : corpus()) {
        GuardedText separateTolerance;
        GuardedText separateDeviation;
        const int32_t verdict = tovrak3Math_povCheckValueProc(c.normValue, c.reference, c.measured, c.tolerance,
                                                              separateTolerance.text(), separateDeviation.text());
        GuardedText shared;
        EXPECT_EQ(tovrak3Math_povCheckValueProc(c.normValue, c.reference, c.measured, c.tolerance, shared.text(),
                                                shared.text()),
                  verdict);
        ASSERT_TRUE(shared.guardsIntact()) << RowTally::describe(c);
        ASSERT_EQ(shared.str(), separateDeviation.str()) << RowTally::describe(c);
    }
}

}  // namespace
