// Writes the shared table of cases (case_table/shared_cases.txt) from the
// straightforward reference on Linux, where the C library's conversions and
// pow are exact. Every build of the library is checked against the table.
//
//   generate_shared_cases               print the table
//   generate_shared_cases --check FILE  exit 1 unless FILE is the table as printed
//                                       and the table case_table/released_table.h names
//
// The cases are fixed: the same program always prints the same table.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "case_table.h"
#include "hard_inputs.h"
#include "reduction_boundaries.h"
#include "reference_math.h"
#include "released_table.h"
#include "sha256.h"
#include "table_file.h"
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

// Collects cases as text lines in the table's format. Each case's result is computed by the
// reference at the moment the case is added, so the table holds the reference's answers. Lines
// appear in the order the adding functions run.
class TableWriter {
public:
    // Headings are not deduplicated, so a heading stays in the table even when every case under it
    // repeats an earlier case and is dropped.
    void comment(const char* text) { out_ << "# " << text << "\n"; }

    void version(int number) { out_ << case_table::versionLine(number) << "\n"; }

    // The reference works on an array of code words; a count of 1 gives one result for one code.
    // The abs-only fields stay 0 and both texts stay empty, since translation has no verdict or
    // text.
    void translate(double fullScale, uint16_t code) {
        double result = 0;
        reference::translateResults(fullScale, &code, &result, 1);
        // Inputs and result are stored as bit patterns, so NaN payloads, signs of zero and
        // subnormals survive into the table exactly.
        add({Kind::translate, {bitsOf(fullScale)}, code, bitsOf(result), 0, "", ""});
    }

    void translateFloat(float fullScale, uint16_t code) {
        float result = 0;
        reference::translateResultsFloat(fullScale, &code, &result, 1);
        add({Kind::translateFloat, {bitsOf(fullScale)}, code, bitsOf(result), 0, "", ""});
    }

    // Verdict and deviation both come from one reference call. The deviation goes into the result
    // field as bits.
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

    // The reference writes the tolerance and deviation texts into these buffers, and the case
    // keeps them next to the verdict.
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

    // Returns everything written so far, headings included, without the trailer that generate()
    // appends.
    std::string text() const { return out_.str(); }

private:
    // Each case once: a case already in the table, under an earlier
    // heading, is not written again.
    void add(const Case& c) {
        // The key is the whole formatted line, result included. The reference gives the same line
        // for the same inputs, so repeated inputs collapse. For example, full scale 10.0 with code
        // 0x0000 is written under the first translate heading, and the same pair in
        // translateExamples is dropped.
        std::string line = case_table::format(c);
        if (written_.insert(line).second) {
            out_ << line << "\n";
        }
    }

    std::ostringstream out_;
    std::unordered_set<std::string> written_;
};

// The end pointer is not asked for, so text strtod cannot read is not reported.
double decimal(const char* text) { return std::strtod(text, nullptr); }

// mantissa * 10^exponent, rounded once (glibc's strtod).
double decimal(long long mantissa, int exponent) {
    // For mantissa 1234567 and exponent -3 the text is "1234567e-3". strtod reads it as 1234.567,
    // rounded once to the nearest binary64.
    char text[48];
    std::snprintf(text, sizeof text, "%llde%d", mantissa, exponent);
    return decimal(text);
}

void translateCases(TableWriter& table) {
    table.comment("translate: code words across the range, bits 14 and 15 ignored");
    // Covers both signs, values near the ends of the range, the smallest subnormal, negative zero,
    // both infinities and a quiet NaN.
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
    // Codes 0x4000, 0x7fff, 0xe001 and 0xffff have bit 14 or 15 set. Beside 0x0000, 0x3fff and
    // 0x2001 they record results for the same low bits with the top bits set.
    const uint16_t codes[] = {0x0000, 0x0001, 0x1000, 0x1fff, 0x2000, 0x2001,
                              0x3000, 0x3fff, 0x4000, 0x7fff, 0xe001, 0xffff};
    for (double fullScale : fullScales) {
        for (uint16_t code : codes) {
            table.translate(fullScale, code);
        }
    }

    table.comment("translate: products that x87 double rounding (64 then 53 bits) would change in the last bit");
    // A fixed seed keeps the drawn cases, and so the table, the same on every run.
    std::mt19937_64 random(7);
    int found = 0;
    // The loop keeps drawing until twelve products qualify; it has no limit on the number of
    // draws.
    while (found < 12) {
        // random() >> 12 leaves 52 random bits. Scaled by 2^-52 and added to 1, they give a full
        // scale in [1, 2) with a random significand. ldexp by 0 leaves the value unchanged.
        const double fullScale = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, 0);
        const uint16_t code = static_cast<uint16_t>(random() & 0x3fff);
        // With 2^-13 steps, code 0x0000 gives -1, code 0x2000 (8192) gives 0 and code 0x3fff gives
        // -1/8192.
        const double units = static_cast<double>(code) * 0x1p-13 - 1.0;
        // The product is rounded to the 64-bit long double significand, then again to binary64.
        // The static_assert above guarantees the 64 bits.
        const double x87 = static_cast<double>(static_cast<long double>(fullScale) * units);
        // Only products where the two roundings differ from the single binary64 rounding are kept.
        // The case records the reference's result for them.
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
    // Besides the edge codes, 0x6000 and 0xffff carry top bits, so each non-finite full scale is
    // also paired with codes whose bits 14 and 15 are set.
    const uint16_t fewCodes[] = {0x0000, 0x1fff, 0x2000, 0x2001, 0x3fff, 0x6000, 0xffff};
    // The first two patterns are the infinities. Patterns with an all-ones exponent, a nonzero
    // fraction and bit 51 clear are signalling NaNs; those with bit 51 set are quiet. Signs and
    // payloads vary.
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
    // The same kinds of pattern in binary32, where the quiet bit is bit 22.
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
    // Different seeds for the two directions make the multiply and divide searches draw different
    // decimals.
    std::mt19937_64 random(divide ? 11 : 13);
    int found = 0;
    while (found < 16) {
        // Always exactly seven digits: 1000000 to 9999999.
        const long long mantissa = 1000000 + static_cast<long long>(random() % 9000000);
        // Powers 1 to 22 keep 10^power exact in the long double, as the loop's comment states.
        const int power = 1 + static_cast<int>(random() % 22);
        long double scale = 1;
        for (int i = 0; i < power; ++i) {
            scale *= 10;  // exact up to 10^22 (at most 52 significant bits)
        }
        // The long double operation rounds to 64 bits, and the cast rounds to binary64 again. This
        // is the double rounding searched for.
        const double x87 = static_cast<double>(divide ? mantissa / scale : mantissa * scale);
        // strtod's single correct rounding of the same decimal, for comparison.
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
    // The first digit is 1 to 9, so the mantissa has exactly `digits` digits with no leading zero.
    long long mantissa = 1 + static_cast<long long>(random() % 9);
    for (int i = 1; i < digits; ++i) {
        mantissa = mantissa * 10 + static_cast<long long>(random() % 10);
    }
    // The exponent is uniform over the inclusive range; equal bounds fix it.
    const int exponent = lowestExponent + static_cast<int>(random() % (highestExponent - lowestExponent + 1));
    // The shift puts the leading digit at 10^exponent. For three digits 512 and exponent -1 the
    // text is 512e-3, which is 0.512. The sign is drawn last.
    return (random() & 1 ? -1.0 : 1.0) * decimal(mantissa, exponent - digits + 1);
}

void absCases(TableWriter& table) {
    table.comment("abs: texts a C runtime's inexact %lf reads one unit off");
    // Each text is checked against a zero reference and then against itself plus 1e-9 with
    // tolerance 1e-9, so a misread text shifts the deviation off the limit.
    for (const char* text : {"-6.484746e-03", "-5.345526e+00"}) {
        table.abs(decimal(text), 0.0, 0.0);
        table.abs(decimal(text), decimal(text) + 1e-9, 1e-9);
    }

    table.comment("abs: seven-digit decimals that x87 multiplication by 10^q would convert one unit off");
    x87ConversionCases(table, false);
    table.comment("abs: seven-digit decimals that x87 division by 10^q would convert one unit off");
    x87ConversionCases(table, true);

    table.comment("abs: the limit, the margin and the non-finite values");
    // Each pair keeps three values nearly the same and moves one across the limit, either the
    // measured value or the tolerance.
    table.abs(1.0000005, 1.0, 5e-7);
    table.abs(1.0000006, 1.0, 5e-7);
    table.abs(100.0001, 100.0, 1e-4);
    table.abs(100.0001, 100.0, 0.99999999e-4);
    table.abs(12345665.0, 12345675.0, 10.0);
    table.abs(12345665.0, 12345675.0, 9.99);
    // Positive against negative zero, with zero tolerance.
    table.abs(0.0, -0.0, 0.0);
    table.abs(kNaN, 1.0, 1.0);
    table.abs(1.0, kNaN, 1.0);
    table.abs(1.0, 1.0, kNaN);
    table.abs(kInf, kInf, 0.0);
    table.abs(kInf, -kInf, kInf);
    table.abs(std::numeric_limits<double>::denorm_min(), 0.0, 0.0);
    // The difference of these two values exceeds the largest binary64.
    table.abs(std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 1.0);

    table.comment("abs: NaNs with payloads, signalling NaNs and infinities in every place (x86's NaN results)");
    const double nanPayload = doubleFromBits(0xfff8000000000123);
    const double signalling = doubleFromBits(0x7ff0000000000001);
    // A negative quiet NaN with a payload, a positive signalling NaN and a sign-flipped quiet NaN,
    // together with both infinities.
    const double nonFinite[] = {nanPayload, signalling, -kNaN, kInf, -kInf};
    // Puts each value in every argument place and beside infinities, so the table records which
    // operand's NaN or infinity reaches the result.
    for (double value : nonFinite) {
        table.abs(value, 1.0, 1.0);
        table.abs(1.0, value, 1.0);
        table.abs(1.0, 1.0, value);
        table.abs(value, value, 0.0);
        table.abs(value, kInf, 1.0);
        table.abs(-kInf, value, kInf);
    }
    // Two different NaNs together, in both orders, record which of them the result carries.
    table.abs(nanPayload, signalling, 1.0);
    table.abs(signalling, nanPayload, 1.0);

    table.comment("abs: drawn values at every magnitude, with tolerances at and next to the deviation");
    std::mt19937_64 random(20261212);
    for (int i = 0; i < 400; ++i) {
        // Exponents from -300 to 299.
        const int exponent = -300 + static_cast<int>(random() % 600);
        const double measured = drawnDecimal(random, i % 2 ? 7 : 8, exponent, exponent);
        // The offset has three digits and lies 3 to 7 decades below the measured value, so the
        // relative deviation runs from about 1e-3 to 1e-7.
        const double nearby = measured + drawnDecimal(random, 3, exponent - 7, exponent - 3);
        double deviation = 0;
        // Called directly, not through the table, only to learn the deviation the reference
        // computes; nothing is written here.
        reference::povCheckValueAbs(measured, nearby, 0.0, &deviation);
        // Four variants in turn: tolerance equal to the deviation, tolerance 2e-9 smaller in
        // relative terms, the measured value moved one unit toward zero, and an unrelated
        // two-digit tolerance.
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
    // The step is 1 from -12 to 4 and 7 elsewhere. From -320 the walk reaches -12 exactly (-320 +
    // 44·7), runs through 5, then takes 12, 19 and so on to 306. At -320 the tolerance is
    // subnormal.
    for (int exponent = -320; exponent <= 308; exponent += exponent < -12 || exponent > 4 ? 7 : 1) {
        // 1.25 and 9.95 lie halfway between two-digit values (1.2/1.3, 9.9/10); 1.249 and 9.949
        // lie just under those points.
        for (const char* digits : {"1.0", "1.25", "1.249", "9.95", "9.949", "5.5"}) {
            char text[32];
            // For example "1.25e-3".
            std::snprintf(text, sizeof text, "%se%d", digits, exponent);
            const double tolerance = decimal(text);
            // Against a norm of 100 and a reference of 0 the deviation in
            // percent is the measured value itself.
            table.proc(100.0, 0.0, tolerance / 2.0, tolerance);
            table.proc(100.0, 0.0, -2.0 * tolerance, tolerance);
        }
    }

    table.comment("proc: zero, negative and non-finite tolerances and norm values");
    // Zero, negative zero, a negative value, NaN and both infinities, tried both as tolerance and
    // as norm.
    const double odd[] = {0.0, -0.0, -1.0, kNaN, kInf, -kInf};
    for (double tolerance : odd) {
        // The measured value equals the reference, then differs by 0.1, for each odd tolerance.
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
    // Multiples of the tolerance clustered around 1 and around 1.05, with 1.05 between 1.049 and
    // 1.051, plus far-off multiples.
    const double factors[] = {0.5, 0.99, 1.0, 1.01, 1.049, 1.05, 1.051, 2.0, 9.96, 1049.0};
    for (int i = 0; i < 500; ++i) {
        const double referenceValue = drawnDecimal(random, 7, -10, 10);
        // Every third case uses a norm of 100; the others use the reference as norm, making the
        // deviation relative to the reference.
        const double normValue = i % 3 == 0 ? 100.0 : referenceValue;
        const double tolerance = std::fabs(drawnDecimal(random, 2, -8, 2));
        // When i % 5 is 4, the factor is drawn from 0 to 3.999 in steps of 0.001 instead of being
        // taken from the list.
        const double factor = i % 5 == 4 ? static_cast<double>(random() % 4000) / 1000.0 : factors[i % 10];
        const double sign = random() & 1 ? -1.0 : 1.0;
        // The deviation in percent of the norm is (measured - reference) / norm · 100, which
        // equals factor · tolerance here. For norm 100, tolerance 1.5 and factor 1.05, the offset
        // is 1.575.
        const double measured = referenceValue + sign * factor * tolerance * normValue / 100.0;
        table.proc(normValue, referenceValue, measured, tolerance);
    }
}

// The tests' hard inputs with every NaN made quiet. A signalling NaN that a
// function returns in an x87 register (32-bit x86) comes back quiet, and the
// table must come out the same on every x86 that writes it; signalling NaNs
// have cases of their own.
class QuietHardInputs {
public:
    // The seed goes to the wrapped generator, so the same seed gives the same sequence of inputs.
    explicit QuietHardInputs(uint64_t seed) : inputs_(seed) {}

    // Each accessor passes the wrapped generator's value through quiet(), so only NaNs change.
    double value() { return quiet(inputs_.value()); }
    double tolerance() { return quiet(inputs_.tolerance()); }
    double deviationFor(double tolerance) { return quiet(inputs_.deviationFor(tolerance)); }

private:
    static double quiet(double value) {
        const uint64_t bits = bitsOf(value);
        // A NaN has all exponent bits set and a nonzero fraction. Infinities have a zero fraction
        // and are returned unchanged.
        const bool nan = (bits & 0x7ff0000000000000) == 0x7ff0000000000000 && (bits & 0x000fffffffffffff) != 0;
        // Setting bit 51 makes the NaN quiet and keeps its sign and payload. For example,
        // 0x7ff0000000000001 becomes 0x7ff8000000000001.
        return nan ? doubleFromBits(bits | uint64_t{1} << 51) : value;
    }

    testing_support::HardInputs inputs_;
};

// The documented examples of the translation: the code words of the
// example table against full scales 10 and -10, and the named bit patterns.
void translateExamples(TableWriter& table) {
    table.comment("translate: the documented examples (full scales 10 and -10, +0 and -0, 0.1, infinities, NaN)");
    // Includes codes with bits 14 and 15 set (0x4000, 0x8000, 0xc000, 0x6000, 0xa000, 0xe000,
    // 0xffff) and an arbitrary middle code.
    const uint16_t codes[] = {0x0000, 0x0001, 0x1000, 0x1fff, 0x2000, 0x2001, 0x3000, 0x3fff,
                              0x4000, 0x8000, 0xc000, 0x6000, 0xa000, 0xe000, 0xffff, 0x0805};
    // Pairs already written by translateCases, such as 10.0 with 0x0000, are dropped by the
    // table's deduplication. Only the new pairs add lines.
    for (double fullScale : {10.0, -10.0, 0.1, -kInf}) {
        for (uint16_t code : codes) {
            table.translate(fullScale, code);
        }
    }
    table.comment("translateFloat: the documented examples (0.1 with 0x3fff and 0x0001)");
    for (uint16_t code : codes) {
        table.translateFloat(0.1f, code);
    }
}

// Every code word against one full scale of each width: the whole input
// space of the code.
void translateEveryCode(TableWriter& table) {
    table.comment("translate: every code word 0x0000 to 0x3fff against full scale 3.3");
    // 16384 cases, every value of the 14 low bits; the top two bits stay clear.
    for (uint32_t code = 0; code <= 0x3fff; ++code) {
        table.translate(3.3, static_cast<uint16_t>(code));
    }
    table.comment("translateFloat: every code word 0x0000 to 0x3fff against full scale 2.5e-3");
    for (uint32_t code = 0; code <= 0x3fff; ++code) {
        table.translateFloat(2.5e-3f, static_cast<uint16_t>(code));
    }
}

void translateDrawn(TableWriter& table) {
    table.comment("translate: drawn full scales (any bit pattern, hard values, subnormals, NaNs) and code words");
    QuietHardInputs inputs(101);
    std::mt19937_64 random(102);
    for (int i = 0; i < 8000; ++i) {
        // Odd draws take a quieted hard input. Even draws take any 64-bit pattern, including
        // infinities and NaNs of either kind.
        const double fullScale = i % 2 ? inputs.value() : doubleFromBits(random());
        // Any 16-bit code, so bits 14 and 15 are set in about three quarters of the cases.
        table.translate(fullScale, static_cast<uint16_t>(random()));
    }
    table.comment("translateFloat: drawn binary32 full scales (any bit pattern, subnormals, NaNs) and code words");
    for (int i = 0; i < 4000; ++i) {
        const uint32_t bits = static_cast<uint32_t>(random());
        // The mask 0x807fffff keeps the sign and fraction and clears the exponent, giving a zero
        // or a subnormal. Every fourth draw is a hard input narrowed to binary32. The rest are any
        // pattern.
        const float fullScale = i % 4 == 3   ? floatFromBits(bits & 0x807fffff)
                                : i % 4 == 2 ? static_cast<float>(inputs.value())
                                             : floatFromBits(bits);
        table.translateFloat(fullScale, static_cast<uint16_t>(random()));
    }
}

void absExamples(TableWriter& table) {
    table.comment("abs: the documented examples");
    // Each row is measured, reference, tolerance. The last three rows repeat earlier rows with
    // measured and reference swapped.
    const double rows[][3] = {
        {1.0000004, 1.0, 4e-7},
        {123.45671, 123.45674, 0},
        {2.000001, 2.0, 0},
        {1.0000012, 1.0, 1e-6},
        {1.0000016, 1.0, 1e-6},
        {1.1, 1.0, 0.1},
        {3.5, 1.5, 2.0},
        {123456789, 123456700, 50},
        {123456789, 123456700, 100},
        {1001, 1000, 0.9999999995},
        {1001, 1000, 0.999999998},
        {-1.23456789, 1.23456789, 2.469136},
        {-1.23456789, 1.23456789, 2.469135},
        {5.0, 5.0, -0.001},
        {5.0, 5.0, -0.0},
        {5.0, 4.0, kNaN},
        {1e308, -1e308, 1e308},
        {7.0, 7.0, 0.0},
        {123.45674, 123.45671, 0},
        {1.5, 3.5, 2.0},
        {1.0, 1.1, 0.1},
    };
    for (const auto& row : rows) {
        table.abs(row[0], row[1], row[2]);
    }
}

// mantissa * 10^exponent when that is exactly a binary64, else NaN.
double exactDecimal(long long mantissa, int exponent) {
    const double value = decimal(mantissa, exponent);
    // 300 digits after the point give the value's decimal expansion to 301 significant digits,
    // which is enough to see whether anything follows the mantissa's digits.
    char exact[400];
    std::snprintf(exact, sizeof exact, "%.300e", value);
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%lld", mantissa);
    // The value's digits: the mantissa's digits, then zeros only.
    const size_t digits = std::strlen(wanted);
    // In the printed form, exact[0] is the first digit and exact[1] the point, so exact + 2 lines
    // up with the mantissa's second digit. For 12345675 with exponent -1, the printed
    // "1.2345675000…e+06" matches.
    if (exact[0] != wanted[0] || std::strncmp(exact + 2, wanted + 1, digits - 1) != 0) {
        return kNaN;
    }
    // Everything after the mantissa's last digit, up to the exponent, must be '0'. Otherwise the
    // binary64 is not exactly the decimal, and NaN is returned.
    for (const char* p = exact + 1 + digits; *p != 'e'; ++p) {
        if (*p != '0') {
            return kNaN;
        }
    }
    return value;
}

void absDrawn(TableWriter& table) {
    table.comment("abs: seven-digit halfway ties (exact binary64 values ending in a 5 at the eighth digit)");
    std::mt19937_64 random(301);
    // found counts only exact ties, so the NaNs skipped below do not use up the 3000 cases.
    for (int found = 0; found < 3000;) {
        long long mantissa = 1 + static_cast<long long>(random() % 9);
        for (int i = 1; i < 7; ++i) {
            mantissa = mantissa * 10 + static_cast<long long>(random() % 10);
        }
        // Appending 5 gives an eight-digit mantissa ending in 5.
        mantissa = mantissa * 10 + 5;
        // Exponents -3 to 12. Mantissa 12345675 with exponent -1 is 1234567.5, an exact binary64
        // halfway between 1234567 and 1234568. Mantissas that are not exact at the drawn exponent
        // give NaN.
        const double tie = exactDecimal(mantissa, static_cast<int>(random() % 16) - 3);
        if (std::isnan(tie)) {
            continue;
        }
        const double sign = random() & 1 ? -1.0 : 1.0;
        const double other = drawnDecimal(random, 7, 0, 12);
        // In turn: the tie against zero; the tie against its upper neighbour (with the same sign);
        // a tolerance equal to the computed distance to another decimal; the tie as reference with
        // an unrelated two-digit tolerance.
        switch (found % 4) {
            case 0:
                table.abs(sign * tie, 0.0, 0.0);
                break;
            case 1:
                table.abs(sign * tie, sign * std::nextafter(tie, kInf), 0.0);
                break;
            case 2:
                table.abs(sign * tie, other, std::fabs(sign * tie - other));
                break;
            default:
                table.abs(other, sign * tie, std::fabs(drawnDecimal(random, 2, -3, 8)));
        }
        ++found;
    }

    table.comment("abs: the hard inputs the tests draw (boundaries, ties, subnormals, signed zeros, NaNs, infinities)");
    QuietHardInputs inputs(302);
    for (int i = 0; i < 12000; ++i) {
        const double measured = inputs.value();
        // Every third reference is another hard input. The others are the measured value's
        // neighbour, one unit up for odd i and one unit down for even i.
        const double referenceValue = i % 3 == 0 ? inputs.value() : std::nextafter(measured, i % 2 ? kInf : -kInf);
        // Every fifth tolerance is a hard input; the others equal the binary64 distance between
        // the two values.
        const double tolerance = i % 5 == 0 ? inputs.value() : std::fabs(measured - referenceValue);
        table.abs(measured, referenceValue, tolerance);
    }

    table.comment("abs: subnormal values and tolerances");
    for (int i = 0; i < 2000; ++i) {
        // 52 fraction bits with a zero exponent give a subnormal or a zero. Only the measured
        // value gets a random sign; the reference and the tolerance stay non-negative.
        const uint64_t fraction = random() & ((uint64_t{1} << 52) - 1);
        const double measured = doubleFromBits((random() & 1 ? uint64_t{1} << 63 : 0) | fraction);
        const double referenceValue = doubleFromBits(random() & ((uint64_t{1} << 52) - 1));
        table.abs(measured, referenceValue, doubleFromBits(random() & ((uint64_t{1} << 52) - 1)));
    }

    table.comment("abs: any bit patterns, NaN payloads and infinities included");
    for (int i = 0; i < 5000; ++i) {
        const double measured = doubleFromBits(random());
        // Even i places the reference 1e-7 away in relative terms; a NaN or an infinity measured
        // value stays non-finite through the product.
        const double referenceValue = i % 2 ? doubleFromBits(random()) : measured * (1.0 + 1e-7);
        // Two of every three tolerances equal the distance between the values; the third is any
        // bit pattern.
        table.abs(measured, referenceValue, i % 3 ? std::fabs(measured - referenceValue) : doubleFromBits(random()));
    }

    table.comment("abs: drawn seven- and eight-digit decimals at every exponent, tolerances near the deviation");
    for (int i = 0; i < 6000; ++i) {
        // Exponents from -323 to 307, reaching into the subnormal range.
        const int exponent = -323 + static_cast<int>(random() % 631);
        const double measured = drawnDecimal(random, 7 + static_cast<int>(i % 2), exponent, exponent);
        const double nearby = measured + drawnDecimal(random, 3, exponent - 8, exponent - 2);
        double deviation = 0;
        reference::povCheckValueAbs(measured, nearby, 0.0, &deviation);
        // The tolerance is at the computed deviation, one unit below it, or 1e-9 above it in
        // relative terms, in turn.
        table.abs(measured, nearby,
                  i % 3 == 0   ? deviation
                  : i % 3 == 1 ? std::nextafter(deviation, 0.0)
                               : deviation * 1.000000001);
    }
}

void procExamples(TableWriter& table) {
    table.comment("proc: the documented examples of the tolerance's digits");
    const double tolerances[] = {1.5,   25,    0.5,     150,      9.96,       0.0996,  99.94,      99.96, 0.1249,
                                 1e-10, 0,     -0.0,    -1.5,     -150,       kNaN,    kInf,       -kInf, 12.3,
                                 2.5,   1.25,  0.25,    0.025,    0.0025,     0.00025, 0.0001,     250,   0.00005,
                                 99.6,  0.996, 0.00996, 0.000996, 0.00001249, 100,     0.00009944, 99.95, 9.995};
    // With norm 100 and reference 0, the measured value is the deviation in percent. Each
    // tolerance is tried with no deviation, with a deviation equal to itself, and with a negative
    // third of itself.
    for (double tolerance : tolerances) {
        table.proc(100, 0, 0, tolerance);
        table.proc(100, 0, tolerance, tolerance);
        table.proc(100, 0, -tolerance / 3, tolerance);
    }

    table.comment("proc: the documented whole checks");
    // Each row is norm, reference, measured, tolerance.
    const double rows[][4] = {
        {100, 50, 51, 1.5},
        {100, 50, 48, 1.5},
        {-100, 0, 1, 1.5},
        {100, 0, 0.25, 1},
        {100, 0, 25.25, 25},
        {100, 0, 25.5, 25},
        {100, 0, 3.25, 0.5},
        {100, 0, 10.4925, 0.5},
        {100, 0, 0.001, 0.5},
        {100, 7, 7, 0},
        {100, 0, 1e-9, 0},
        {100, 0, 1e-9, -1.5},
        {100, 0, 10, 9.96},
        {100, 0, 10.25, 9.96},
        {100, 0, 0.13, 0.1249},
        {100, 0, 0.135, 0.1249},
        {100, 0, 150, 1.5},
        {100, 0, 99.94, 1.5},
        {100, 0, 120, 150},
        {100, 0, 214748364.7, 1.5},
        {100, 0, 214748364.8, 1.5},
        {100, 0, 0.05, 1e-10},
        {100, 0, 0.01, 1e-10},
        {0, 1, 2, 1.5},
        {0, 1, 0.5, 1.5},
        {0, 1, 1, 1.5},
        {100, 1, kNaN, 1.5},
        {100, 0, 0.25, kNaN},
        {100, 3, 3, kNaN},
        {-100, 5, 5, 1.5},
        {100, 0, 3.7, 0.25},
        {100, 0, -3.7, 0.25},
        {100, 0, 99.4, 25},
        {100, 0, 99.5, 25},
        {100, 0, -99.6, 25},
        {100, 0, 150, 2.5},
        {100, 0, -150, 2.5},
        {100, 0, 0.0000025, 0.00005},
        {100, 0, -0.0000025, 0.00005},
        {100, 0, 0.00025, 0.00005},
        {100, 0, 0.05, 0.25},
        {100, 0, -0.05, 0.25},
        {100, 0, 0.5, 2.5},
        {100, 0, -0.5, 2.5},
        {100, 0, 2.5, 2.5},
        {100, 0, -2.5, 2.5},
        {100, 0, 25, 25},
        {100, 0, -25, 25},
        {100, 0, 0.00025, 0.00025},
        {100, 0, -0.00025, 0.00025},
        {100, 0, 0, 0.00025},
        {100, 0, 0, 0.25},
        {100, 0, 0, 25},
        {100, 5, 5, 1e-309},
        {10, kInf, kInf, 1.5},
    };
    // When reference and measured are equal, as in {100, 7, 7, 0}, the exchanged call gives the
    // same line and the table drops it.
    for (const auto& row : rows) {
        table.proc(row[0], row[1], row[2], row[3]);
        table.proc(row[0], row[2], row[1], row[3]);  // exchanged: the sign turns
    }
}

void procBoundaries(TableWriter& table) {
    table.comment("proc: every step of the reduction to two digits at its boundaries, in every row, both signs");
    for (const testing_support::ReductionBoundaryCase& c : testing_support::reductionBoundaryCases()) {
        // Boundary cases from the shared list are passed through unchanged, in the list's order.
        table.proc(c.normValue, c.reference, c.measured, c.tolerance);
    }
}

void procDrawn(TableWriter& table) {
    table.comment("proc: the hard inputs the tests draw (tolerances on rounding boundaries, deviations at ties)");
    QuietHardInputs inputs(401);
    for (int i = 0; i < 12000; ++i) {
        // A tolerance is drawn on every pass, even when the call below draws its own three values,
        // so the input sequence advances the same way for both branches.
        const double tolerance = inputs.tolerance();
        if (i % 4 == 3) {
            // One draw after another: the order of a call's arguments is not fixed.
            const double normValue = inputs.value();
            const double referenceValue = inputs.value();
            const double measured = inputs.value();
            table.proc(normValue, referenceValue, measured, tolerance);
        } else {
            // Norm 100 and reference 0 make the measured value itself the deviation in percent, so
            // the drawn deviation lands exactly where the generator placed it relative to the
            // tolerance.
            table.proc(100.0, 0.0, inputs.deviationFor(tolerance), tolerance);
        }
    }

    table.comment("proc: every decimal class of tolerance, counts half a unit either side of the mantissa");
    std::mt19937_64 random(402);
    for (int exponent = -325; exponent <= 308; ++exponent) {
        for (int i = 0; i < 12; ++i) {
            const double tolerance = std::fabs(drawnDecimal(random, 3, exponent, exponent));
            // The tolerance's leading digit sits at 10^exponent, so this unit, 10^(exponent-1), is
            // its second digit.
            const double unit = decimal(1, exponent - 1);
            // For tolerance 4.37 (exponent 0), unit 0.1 and units 37.5 give a measured value of
            // ±3.75: a half unit in the second digit. The quarter-unit offsets lie between such
            // points.
            const double units = static_cast<double>(random() % 200) + (i % 2 ? 0.5 : 0.25);
            const double sign = random() & 1 ? -1.0 : 1.0;
            table.proc(100.0, 0.0, sign * units * unit, tolerance);
        }
    }

    table.comment("proc: the deviation's exponent form (classes -6 and below, deviations under 100 units)");
    for (int i = 0; i < 3000; ++i) {
        // Exponents -20 to -6 for the tolerance's leading digit.
        const int exponent = -20 + static_cast<int>(random() % 15);
        const double tolerance = std::fabs(drawnDecimal(random, 2, exponent, exponent));
        // One to four digits, from two decades below the tolerance to one above.
        const double deviation = drawnDecimal(random, 1 + static_cast<int>(random() % 4), exponent - 2, exponent + 1);
        table.proc(100.0, 0.0, deviation, tolerance);
    }

    table.comment("proc: drawn readings against drawn references and norm values, tolerances of 1e-6 to 100");
    for (int i = 0; i < 8000; ++i) {
        const double referenceValue = drawnDecimal(random, 7, -6, 6);
        // Norm 100, the reference itself, or a drawn four-digit value, in turn.
        const double normValue = i % 4 == 0 ? 100.0 : i % 4 == 1 ? referenceValue : drawnDecimal(random, 4, -3, 4);
        const double tolerance = std::fabs(drawnDecimal(random, 1 + static_cast<int>(random() % 3), -6, 2));
        // Factors from 0 to 2.999 in steps of 0.001. As at the loop above, measured - reference is
        // factor · tolerance in percent of the norm.
        const double factor = static_cast<double>(random() % 3000) / 1000.0;
        const double measured = referenceValue + (random() & 1 ? -1.0 : 1.0) * factor * tolerance * normValue / 100.0;
        table.proc(normValue, referenceValue, measured, tolerance);
    }

    table.comment("proc: any bit patterns, NaN payloads, infinities and subnormals in every place");
    for (int i = 0; i < 3000; ++i) {
        // A fixed ordinary check: norm 100, reference 0, a three-digit reading and tolerance 1.5.
        // One argument, cycling with i % 4, is then replaced.
        double arguments[4] = {100.0, 0.0, drawnDecimal(random, 3, -3, 3), 1.5};
        // The first four of every eight take any pattern. The next four keep only the sign and
        // fraction, which gives a zero or a subnormal.
        arguments[i % 4] = i % 8 < 4 ? doubleFromBits(random()) : doubleFromBits(random() & 0x800fffffffffffff);
        table.proc(arguments[0], arguments[1], arguments[2], arguments[3]);
    }
}

std::string generate() {
    TableWriter table;
    // The version line comes first, ahead of the headings.
    table.version(case_table::kReleasedVersion);
    table.comment("tovrak3_math: cases every build must reproduce bit for bit; written by generate_shared_cases.");
    table.comment("Fields: translate FULLSCALE CODE RESULT | translateFloat FULLSCALE CODE RESULT |");
    table.comment("abs MEASURED REFERENCE TOLERANCE VERDICT DEVIATION |");
    table.comment("proc NORMVALUE REFERENCE MEASURED TOLERANCE VERDICT \"TOLERANCE TEXT\" \"DEVIATION TEXT\"");
    // The order matters: deduplication keeps a case under the first heading that writes it.
    // Reordering these calls moves lines, which changes the table and its SHA-256.
    translateCases(table);
    translateExamples(table);
    translateEveryCode(table);
    translateDrawn(table);
    absCases(table);
    absExamples(table);
    absDrawn(table);
    procCases(table);
    procExamples(table);
    procBoundaries(table);
    procDrawn(table);
    return case_table::withTrailer(table.text());
}

// Returns 2 when the file cannot be opened, 1 at the first line that differs or when one side has
// more lines, and 0 when every line matches.
int check(const char* path, const std::string& expected) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "generate_shared_cases: %s: cannot be read\n", path);
        return 2;
    }
    std::istringstream expectedLines(expected);
    std::string have;
    std::string want;
    // The counter gives the 1-based line number in the message.
    for (int line = 1;; ++line) {
        const bool moreHave = static_cast<bool>(std::getline(file, have));
        const bool moreWant = static_cast<bool>(std::getline(expectedLines, want));
        if (!moreHave && !moreWant) {
            return 0;
        }
        // When one side ends first, its getline fails and the other side still has a line, so the
        // lengths differ and this reports the line.
        if (moreHave != moreWant || have != want) {
            std::fprintf(stderr, "%s:%d: differs from the generated table (regenerate it): have \"%s\", want \"%s\"\n",
                         path, line, have.c_str(), want.c_str());
            return 1;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The table is always generated, even for a check, since both the digest and the file
    // comparison need it.
    const std::string table = generate();
    if (argc == 1) {
        std::fputs(table.c_str(), stdout);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--check") {
        // The digest is taken over the generated table, not the file. A change in the generated
        // cases therefore fails here until the released digest is updated, whatever the file
        // holds.
        const std::string digest = sha256::hexDigest(table.data(), table.size());
        if (digest != case_table::kReleasedSha256) {
            std::fprintf(stderr,
                         "generate_shared_cases: the table's content changed (SHA-256 %s, released %s): raise "
                         "kReleasedVersion in case_table/released_table.h and name the new table's SHA-256 there\n",
                         digest.c_str(), case_table::kReleasedSha256);
            return 1;
        }
        // Only after the digest matches is the file compared line by line with the generated
        // table.
        return check(argv[2], table);
    }
    // Any other argument form is a usage error with exit code 2.
    std::fprintf(stderr, "usage: generate_shared_cases [--check FILE]\n");
    return 2;
}
