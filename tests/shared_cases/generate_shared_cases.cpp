// Writes the shared table of cases (tests/data/shared_cases.txt) from the
// straightforward reference on Linux, where the C library's conversions and
// pow are exact. Every build of the library is checked against the table.
//
//   generate_shared_cases               print the table
//   generate_shared_cases --check FILE  exit 1 unless FILE is the table as printed
//
// The cases are fixed: the same program always prints the same table.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "case_table.h"
#include "reference_math.h"
#include "test_support.h"

using case_table::Case;
using case_table::Kind;
using testing_support::bitsOf;
using testing_support::doubleFromBits;
using testing_support::floatFromBits;

namespace {

// Simulates the x87 at its default 64-bit precision: the exact result is
// first rounded to 64 bits, then to binary64 on the store.
// Built for x86 targets only.
static_assert(std::numeric_limits<long double>::digits == 64, "the x87 simulation needs the 80-bit long double");

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class TableWriter {
public:
    void comment(const char* text) { out_ << "# " << text << "\n"; }

    void translate(double fullScale, uint16_t code) {
        double result = 0;
        reference::translateResults(fullScale, &code, &result, 1);
        add({Kind::translate, {bitsOf(fullScale)}, code, bitsOf(result), 0, "", ""});
    }

    void translateFloat(float fullScale, uint16_t code) {
        float result = 0;
        reference::translateResultsFloat(fullScale, &code, &result, 1);
        add({Kind::translateFloat, {bitsOf(fullScale)}, code, bitsOf(result), 0, "", ""});
    }

    void abs(double measured, double referenceValue, double tolerance) {
        double deviation = 0;
        const int32_t verdict = reference::povCheckValueAbs(measured, referenceValue, tolerance, &deviation);
        add({Kind::abs,
             {bitsOf(measured), bitsOf(referenceValue), bitsOf(tolerance)},
             0,
             bitsOf(deviation),
             verdict,
             "",
             ""});
    }

    void proc(double normValue, double referenceValue, double measured, double tolerance) {
        char toleranceText[32];
        char deviationText[32];
        const int32_t verdict =
            reference::povCheckValueProc(normValue, referenceValue, measured, tolerance, toleranceText, deviationText);
        add({Kind::proc,
             {bitsOf(normValue), bitsOf(referenceValue), bitsOf(measured), bitsOf(tolerance)},
             0,
             0,
             verdict,
             toleranceText,
             deviationText});
    }

    std::string text() const { return out_.str(); }

private:
    void add(const Case& c) { out_ << case_table::format(c) << "\n"; }

    std::ostringstream out_;
};

double decimal(const char* text) { return std::strtod(text, nullptr); }

// mantissa * 10^exponent, rounded once (glibc's strtod).
double decimal(long long mantissa, int exponent) {
    char text[48];
    std::snprintf(text, sizeof text, "%llde%d", mantissa, exponent);
    return decimal(text);
}

void translateCases(TableWriter& table) {
    table.comment("translate: code words across the range, bits 14 and 15 ignored");
    const double fullScales[] = {1.0,
                                 10.0,
                                 -5.0,
                                 0.1,
                                 3.3,
                                 2.5e-3,
                                 1e-300,
                                 1e300,
                                 std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::denorm_min(),
                                 -0.0,
                                 kInf,
                                 -kInf,
                                 kNaN};
    const uint16_t codes[] = {0x0000, 0x0001, 0x1000, 0x1fff, 0x2000, 0x2001,
                              0x3000, 0x3fff, 0x4000, 0x7fff, 0xe001, 0xffff};
    for (double fullScale : fullScales) {
        for (uint16_t code : codes) {
            table.translate(fullScale, code);
        }
    }

    table.comment("translate: products that x87 double rounding (64 then 53 bits) would change in the last bit");
    std::mt19937_64 random(7);
    int found = 0;
    while (found < 12) {
        const double fullScale = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, 0);
        const uint16_t code = static_cast<uint16_t>(random() & 0x3fff);
        const double units = static_cast<double>(code) * 0x1p-13 - 1.0;
        const double x87 = static_cast<double>(static_cast<long double>(fullScale) * units);
        if (x87 != fullScale * units) {
            table.translate(fullScale, code);
            ++found;
        }
    }

    table.comment("translateFloat: binary32 full scales, one rounding to binary32");
    const float floatScales[] = {1.0f,
                                 10.0f,
                                 -5.0f,
                                 0.1f,
                                 3.3f,
                                 1e-30f,
                                 3e38f,
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::denorm_min(),
                                 -0.0f,
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN()};
    for (float fullScale : floatScales) {
        for (uint16_t code : codes) {
            table.translateFloat(fullScale, code);
        }
    }

    // Processors differ in the NaN an operation gives; x86's are the table's.
    table.comment("translate: NaN full scales with payloads, signalling NaNs, both infinities (x86's NaN results)");
    const uint16_t fewCodes[] = {0x0000, 0x1fff, 0x2000, 0x2001, 0x3fff, 0x6000, 0xffff};
    const uint64_t nonFiniteScales[] = {0x7ff0000000000000, 0xfff0000000000000, 0x7ff8000000000000,
                                        0xfff8000000000000, 0xfff8000000000123, 0x7ff0000000000001,
                                        0x7ff4000000000000, 0xfff7ffffffffffff, 0x7fffffffffffffff};
    for (uint64_t fullScale : nonFiniteScales) {
        for (uint16_t code : fewCodes) {
            table.translate(doubleFromBits(fullScale), code);
        }
    }
    table.comment(
        "translateFloat: NaN full scales with payloads, signalling NaNs, both infinities (x86's NaN results)");
    const uint32_t nonFiniteFloatScales[] = {0x7f800000, 0xff800000, 0x7fc00000, 0xffc00000, 0xffc00123,
                                             0x7f800001, 0x7fa00000, 0xffbfffff, 0x7fffffff};
    for (uint32_t fullScale : nonFiniteFloatScales) {
        for (uint16_t code : fewCodes) {
            table.translateFloat(floatFromBits(fullScale), code);
        }
    }
}

// Seven-digit decimals whose conversion by mantissa * 10^q (or / 10^-q) on
// the x87 at 64-bit precision rounds twice and lands one unit off.
void x87ConversionCases(TableWriter& table, bool divide) {
    std::mt19937_64 random(divide ? 11 : 13);
    int found = 0;
    while (found < 16) {
        const long long mantissa = 1000000 + static_cast<long long>(random() % 9000000);
        const int power = 1 + static_cast<int>(random() % 22);
        long double scale = 1;
        for (int i = 0; i < power; ++i) {
            scale *= 10;  // exact up to 10^22 (at most 52 significant bits)
        }
        const double x87 = static_cast<double>(divide ? mantissa / scale : mantissa * scale);
        const double exact = decimal(mantissa, divide ? -power : power);
        if (x87 != exact) {
            // The decimal itself and its upper neighbour, both of which
            // round to these seven digits.
            table.abs(exact, 0.0, 0.0);
            table.abs(std::nextafter(exact, kInf), 0.0, 0.0);
            ++found;
        }
    }
}

// A decimal of `digits` significant digits, sign and exponent drawn.
double drawnDecimal(std::mt19937_64& random, int digits, int lowestExponent, int highestExponent) {
    long long mantissa = 1 + static_cast<long long>(random() % 9);
    for (int i = 1; i < digits; ++i) {
        mantissa = mantissa * 10 + static_cast<long long>(random() % 10);
    }
    const int exponent = lowestExponent + static_cast<int>(random() % (highestExponent - lowestExponent + 1));
    return (random() & 1 ? -1.0 : 1.0) * decimal(mantissa, exponent - digits + 1);
}

void absCases(TableWriter& table) {
    table.comment("abs: texts a C runtime's inexact %lf reads one unit off");
    for (const char* text : {"-6.484746e-03", "-5.345526e+00"}) {
        table.abs(decimal(text), 0.0, 0.0);
        table.abs(decimal(text), decimal(text) + 1e-9, 1e-9);
    }

    table.comment("abs: seven-digit decimals that x87 multiplication by 10^q would convert one unit off");
    x87ConversionCases(table, false);
    table.comment("abs: seven-digit decimals that x87 division by 10^q would convert one unit off");
    x87ConversionCases(table, true);

    table.comment("abs: the limit, the margin and the non-finite values");
    table.abs(1.0000005, 1.0, 5e-7);
    table.abs(1.0000006, 1.0, 5e-7);
    table.abs(100.0001, 100.0, 1e-4);
    table.abs(100.0001, 100.0, 0.99999999e-4);
    table.abs(12345665.0, 12345675.0, 10.0);
    table.abs(12345665.0, 12345675.0, 9.99);
    table.abs(0.0, -0.0, 0.0);
    table.abs(kNaN, 1.0, 1.0);
    table.abs(1.0, kNaN, 1.0);
    table.abs(1.0, 1.0, kNaN);
    table.abs(kInf, kInf, 0.0);
    table.abs(kInf, -kInf, kInf);
    table.abs(std::numeric_limits<double>::denorm_min(), 0.0, 0.0);
    table.abs(std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 1.0);

    table.comment("abs: NaNs with payloads, signalling NaNs and infinities in every place (x86's NaN results)");
    const double nanPayload = doubleFromBits(0xfff8000000000123);
    const double signalling = doubleFromBits(0x7ff0000000000001);
    const double nonFinite[] = {nanPayload, signalling, -kNaN, kInf, -kInf};
    for (double value : nonFinite) {
        table.abs(value, 1.0, 1.0);
        table.abs(1.0, value, 1.0);
        table.abs(1.0, 1.0, value);
        table.abs(value, value, 0.0);
        table.abs(value, kInf, 1.0);
        table.abs(-kInf, value, kInf);
    }
    table.abs(nanPayload, signalling, 1.0);
    table.abs(signalling, nanPayload, 1.0);

    table.comment("abs: drawn values at every magnitude, with tolerances at and next to the deviation");
    std::mt19937_64 random(20261212);
    for (int i = 0; i < 400; ++i) {
        const int exponent = -300 + static_cast<int>(random() % 600);
        const double measured = drawnDecimal(random, i % 2 ? 7 : 8, exponent, exponent);
        const double nearby = measured + drawnDecimal(random, 3, exponent - 7, exponent - 3);
        double deviation = 0;
        reference::povCheckValueAbs(measured, nearby, 0.0, &deviation);
        switch (i % 4) {
            case 0:
                table.abs(measured, nearby, deviation);
                break;
            case 1:
                table.abs(measured, nearby, deviation * 0.999999998);
                break;
            case 2:
                table.abs(std::nextafter(measured, 0.0), nearby, deviation);
                break;
            default:
                table.abs(measured, nearby, std::fabs(drawnDecimal(random, 2, exponent - 7, exponent - 3)));
        }
    }
}

void procCases(TableWriter& table) {
    table.comment("proc: tolerances of every decimal class, deviation half and twice the tolerance");
    for (int exponent = -320; exponent <= 308; exponent += exponent < -12 || exponent > 4 ? 7 : 1) {
        for (const char* digits : {"1.0", "1.25", "1.249", "9.95", "9.949", "5.5"}) {
            char text[32];
            std::snprintf(text, sizeof text, "%se%d", digits, exponent);
            const double tolerance = decimal(text);
            // Against a norm of 100 and a reference of 0 the deviation in
            // percent is the measured value itself.
            table.proc(100.0, 0.0, tolerance / 2.0, tolerance);
            table.proc(100.0, 0.0, -2.0 * tolerance, tolerance);
        }
    }

    table.comment("proc: zero, negative and non-finite tolerances and norm values");
    const double odd[] = {0.0, -0.0, -1.0, kNaN, kInf, -kInf};
    for (double tolerance : odd) {
        table.proc(10.0, 5.0, 5.0, tolerance);
        table.proc(10.0, 5.0, 5.1, tolerance);
    }
    for (double normValue : odd) {
        table.proc(normValue, 5.0, 5.0, 1.0);
        table.proc(normValue, 5.0, 5.1, 1.0);
    }
    table.comment("proc: NaNs with payloads, signalling NaNs and infinities in every place");
    const double nonFinite[] = {doubleFromBits(0xfff8000000000123), doubleFromBits(0x7ff0000000000001), -kNaN};
    for (double value : nonFinite) {
        table.proc(value, 5.0, 5.1, 1.0);
        table.proc(10.0, value, 5.1, 1.0);
        table.proc(10.0, 5.0, value, 1.0);
        table.proc(10.0, 5.0, 5.1, value);
    }
    table.proc(10.0, kInf, kInf, 1.0);   // infinity minus infinity
    table.proc(10.0, -kInf, kInf, 1.0);  // an infinite deviation
    table.proc(kInf, 5.0, kInf, 1.0);    // infinity over infinity
    table.proc(kInf, 5.0, 5.1, 1.0);     // a zero deviation
    table.proc(10.0, 5.0, 5.0, 1e-309);  // an infinite scale times zero
    table.proc(1.0, 0.0, 1e300, 1.0);
    table.proc(1.0, 0.0, -1e300, 1.0);
    table.proc(1e-300, 0.0, 1e-300, 1e-300);
    table.proc(100.0, 0.0, 150.0, 200.0);
    table.proc(100.0, 0.0, -99.4, 200.0);
    table.proc(100.0, 0.0, 0.01, 150.0);

    table.comment("proc: deviations at and around the limit of two-digit tolerances");
    std::mt19937_64 random(4242);
    const double factors[] = {0.5, 0.99, 1.0, 1.01, 1.049, 1.05, 1.051, 2.0, 9.96, 1049.0};
    for (int i = 0; i < 500; ++i) {
        const double referenceValue = drawnDecimal(random, 7, -10, 10);
        const double normValue = i % 3 == 0 ? 100.0 : referenceValue;
        const double tolerance = std::fabs(drawnDecimal(random, 2, -8, 2));
        const double factor = i % 5 == 4 ? static_cast<double>(random() % 4000) / 1000.0 : factors[i % 10];
        const double sign = random() & 1 ? -1.0 : 1.0;
        const double measured = referenceValue + sign * factor * tolerance * normValue / 100.0;
        table.proc(normValue, referenceValue, measured, tolerance);
    }
}

std::string generate() {
    TableWriter table;
    table.comment("tovrak3_math: cases every build must reproduce bit for bit; written by generate_shared_cases.");
    table.comment("Fields: translate FULLSCALE CODE RESULT | translateFloat FULLSCALE CODE RESULT |");
    table.comment("abs MEASURED REFERENCE TOLERANCE VERDICT DEVIATION |");
    table.comment("proc NORMVALUE REFERENCE MEASURED TOLERANCE VERDICT \"TOLERANCE TEXT\" \"DEVIATION TEXT\"");
    translateCases(table);
    absCases(table);
    procCases(table);
    return table.text();
}

int check(const char* path, const std::string& expected) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "generate_shared_cases: %s: cannot be read\n", path);
        return 2;
    }
    std::istringstream expectedLines(expected);
    std::string have;
    std::string want;
    for (int line = 1;; ++line) {
        const bool moreHave = static_cast<bool>(std::getline(file, have));
        const bool moreWant = static_cast<bool>(std::getline(expectedLines, want));
        if (!moreHave && !moreWant) {
            return 0;
        }
        if (moreHave != moreWant || have != want) {
            std::fprintf(stderr, "%s:%d: differs from the generated table (regenerate it): have \"%s\", want \"%s\"\n",
                         path, line, have.c_str(), want.c_str());
            return 1;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string table = generate();
    if (argc == 1) {
        std::fputs(table.c_str(), stdout);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--check") {
        return check(argv[2], table);
    }
    std::fprintf(stderr, "usage: generate_shared_cases [--check FILE]\n");
    return 2;
}
