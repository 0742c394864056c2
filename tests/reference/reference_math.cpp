// Deliberately plain: each step as the check describes it, with the C
// library's formatted I/O, so that it can be read against the description.
#include "reference_math.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace reference {

namespace {

#if !defined(__i386__) && !defined(__x86_64__)
// x86's NaN results, which the library gives on every processor, where the
// processor's own differ: a NaN operand comes through made quiet with its
// sign and payload, an invalid product is the default NaN with the sign bit
// set. On x86 the arithmetic below gives them itself.
uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double fromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

constexpr uint64_t kQuietBit = uint64_t{1} << 51;
constexpr uint64_t kX86DefaultNaN = 0xFFF8000000000000;

double x86Product(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        // When both operands are NaN, a's bits are kept; only its quiet bit is set.
        return fromBits(bitsOf(std::isnan(a) ? a : b) | kQuietBit);
    }
    const double product = a * b;
    return std::isnan(product) ? fromBits(kX86DefaultNaN) : product;
}

// float to double and back as x86 converts NaNs: payload kept, made quiet.
double x86Widened(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (!std::isnan(value)) {
        return value;
    }
    // Puts the sign in bit 63 and sets the exponent to all ones with the quiet bit. The float's 22
    // payload bits below its quiet bit move up 29 places, the gap between the 52- and 23-bit
    // fractions.
    return fromBits(uint64_t{bits >> 31} << 63 | 0x7FF8000000000000 | uint64_t{bits & 0x3FFFFF} << 29);
}

float x86Narrowed(double value) {
    if (!std::isnan(value)) {
        return static_cast<float>(value);
    }
    const uint64_t bits = bitsOf(value);
    // The reverse: the top 22 payload bits below the double's quiet bit move down 29 places, under
    // the sign and the float's quiet pattern 0x7FC00000.
    const auto narrowed = static_cast<uint32_t>((bits >> 63) << 31 | 0x7FC00000 | ((bits >> 29) & 0x3FFFFF));
    float result;
    std::memcpy(&result, &narrowed, sizeof result);
    return result;
}
#else
double x86Product(double a, double b) { return a * b; }
double x86Widened(float value) { return value; }
float x86Narrowed(double value) { return static_cast<float>(value); }
#endif

#if defined(__i386__)
// 32-bit x86 glibc's pow runs on the x87 and is one unit off at a dozen
// powers of ten: there the exact patterns stand in for it.
constexpr uint64_t kPowPowersOfTen[] = {
#include "powers_of_ten_bits.inc"
};

// The table covers exponents −307 to 308 and is indexed from exponent + 307. Outside that range
// pow is used, as on other targets.
double powerOfTen(int exponent) {
    if (exponent < -307 || exponent > 308) {
        return std::pow(10.0, static_cast<double>(exponent));
    }
    double power;
    std::memcpy(&power, &kPowPowersOfTen[exponent + 307], sizeof power);
    return power;
}
#else
double powerOfTen(int exponent) { return std::pow(10.0, static_cast<double>(exponent)); }
#endif

}  // namespace

void translateResults(double fullScale, const uint16_t* codes, double* results, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // Only the low 14 bits of a code word count. 0.0001220703125 is 2^-13, so u runs from −1
        // at code 0 to 1 − 2^-13 at 0x3FFF; 0x2000 gives u = 0 and a result of 0.
        const int k = codes[i] & 0x3FFF;
        const double s = k * 0.0001220703125;
        const double u = s - 1.0;
        results[i] = x86Product(fullScale, u);
    }
}

void translateResultsFloat(float fullScale, const uint16_t* codes, float* results, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const int k = codes[i] & 0x3FFF;
        const double s = k * 0.0001220703125;
        const double u = s - 1.0;
        // Widens fullScale, forms the product in binary64 and rounds to binary32 only once, at the
        // end.
        results[i] = x86Narrowed(x86Product(x86Widened(fullScale), u));
    }
}

// Both inputs are first rounded to seven significant digits by printing them with %.6e and reading
// them back. The limit is widened by a factor of 1.000000001, so a deviation off the tolerance by
// binary rounding alone still passes: 1.1 against 1.0 with tolerance 0.1 gives
// 0.10000000000000009, verdict 0. deviationOut may be null.
int32_t povCheckValueAbs(double measured, double reference, double tolerance, double* deviationOut) {
    char text[64];
    double m = measured;
    double r = reference;
    std::sprintf(text, "%.6e", measured);
    std::sscanf(text, "%lf", &m);
    std::sprintf(text, "%.6e", reference);
    std::sscanf(text, "%lf", &r);
    const double deviation = std::fabs(m - r);
    const double limit = tolerance * 1.000000001;
    const int32_t verdict = limit < deviation ? 1 : 0;
    if (deviationOut != nullptr) {
        *deviationOut = deviation;
    }
    return verdict;
}

namespace {

// Carries the percent check's values from toleranceStage through countStage to the two text
// writers. Zero-initialised, so fields that countStage leaves unset read 0.
struct Stage {
    double tolerance;
    int32_t mantissa;
    int32_t toleranceClass;
    bool negative;
    double magnitude;
    bool overflow;
    int32_t countBefore;
    int32_t count;
    int32_t deviationClass;
    int32_t verdict;
};

Stage toleranceStage(double tolerance) {
    Stage st{};
    st.tolerance = tolerance;
    char rendering[64];
    // %.2e gives, for example, "1.50e+00" for 1.5. The digits after 'e' give the exponent, and the
    // class is one less, so 1.5 has class −1.
    std::sprintf(rendering, "%.2e", tolerance);
    const int length = static_cast<int>(std::strlen(rendering));
    int i = length - 1;
    while (i > 0 && rendering[i] != 'e') {
        --i;
    }
    const int e = std::atoi(rendering + i + 1);
    st.toleranceClass = e - 1;
    // Copying the leading digit over the point turns "1.50e+00" into "1150e+00", and atoi reads
    // 150 from index 1, so the mantissa is (150 + 5) / 10 = 15. "9.99e-03" gives 999 and a
    // mantissa of 100.
    rendering[1] = rendering[0];
    const int m = std::atoi(rendering + 1);
    st.mantissa = (m + 5) / 10;
    return st;
}

void countStage(Stage& st, double measured, double reference) {
    const int e = st.toleranceClass + 1;
    // scale is 10^(-toleranceClass), so the count is the deviation in units of the tolerance's
    // last digit, rounded half up. With tolerance 1.5 (class −1), a −2 percent deviation gives 10
    // × 2 + 0.5 = 20.5, a count of 20 and, above 15, verdict 1.
    const double scale = powerOfTen(1 - e);
    const double scaled = scale * st.magnitude + 0.5;
    // NaN or a scaled value past the int32 range fails the check outright and is shown as over
    // range; count and countBefore stay 0.
    if (std::isnan(scaled) || scaled >= 2147483648.0) {
        st.overflow = true;
        st.verdict = 1;
        st.deviationClass = 1;
        return;
    }
    int32_t count = static_cast<int32_t>(scaled);
    // A nonzero difference that rounds to zero still counts 1, so it is never shown as an exact
    // match.
    if (count == 0 && measured != reference) {
        count = 1;
    }
    st.countBefore = count;
    st.verdict = count > st.mantissa + 1e-21 ? 1 : 0;
    int32_t cls = st.toleranceClass;
    // Each step divides by ten rounding half up and raises the class by one until two digits
    // remain. 995 takes two steps, 995 → 100 → 10.
    while (count >= 100) {
        count = static_cast<int32_t>((static_cast<int64_t>(count) + 5) / 10);
        ++cls;
    }
    // Against a tolerance of 100 percent or more: whole percent below 100.
    if (st.toleranceClass >= 1) {
        // Here the magnitude is read as whole percent, rounded half up. At 100 or more, the
        // reduced count and class stand.
        const double whole = st.magnitude + 0.5;
        if (whole < 100.0) {
            count = static_cast<int32_t>(whole);
            if (count == 0 && measured != reference) {
                count = 1;
            }
            cls = 0;
        }
    }
    st.count = count;
    st.deviationClass = cls;
}

void toleranceText(const Stage& st, char* out) {
    int k = st.toleranceClass;
    int t = st.mantissa;
    // A mantissa of 100 that came from rounding 9.99 up is shown as 10 in the next class: 0.00999
    // (class −4) prints " 0.010".
    if (t == 100 && k >= -5 && k <= -2) {
        t = 10;
        k += 1;
    }
    switch (k) {
        case 0:
            std::sprintf(out, "%6d", t);
            break;
        case -1:
            std::sprintf(out, "%4d.%d", t / 10, t % 10);
            break;
        case -2:
            std::sprintf(out, "  0.%d%d", t / 10, t % 10);
            break;
        case -3:
            std::sprintf(out, " 0.0%d%d", t / 10, t % 10);
            break;
        case -4:
            std::sprintf(out, "0.00%d%d", t / 10, t % 10);
            break;
        case -5:
            std::sprintf(out, "0.000%d%d", t / 10, t % 10);
            break;
        // Classes below −5 and above 0 print the tolerance itself in exponent form.
        default:
            std::sprintf(out, "%3.1e", st.tolerance);
            break;
    }
}

void deviationText(const Stage& st, char* out) {
    const int k = st.deviationClass;
    const int n = st.count;
    const int t = n / 10;
    const int u = n % 10;
    // Class 1 or more, which includes overflow, prints a fixed over-range text that keeps the
    // sign.
    if (k >= 1) {
        std::strcpy(out, st.negative ? "> -100.0" : ">100.0");
        return;
    }
    if (!st.negative) {
        switch (k) {
            case 0:
                std::sprintf(out, " %6d", n);
                break;
            case -1:
                std::sprintf(out, " %4d.%d", t, u);
                break;
            case -2:
                std::sprintf(out, "   0.%d%d", t, u);
                break;
            case -3:
                std::sprintf(out, "  0.0%d%d", t, u);
                break;
            case -4:
                std::sprintf(out, " 0.00%d%d", t, u);
                break;
            case -5:
                std::sprintf(out, " 0.000%d%d", t, u);
                break;
            default:
                std::sprintf(out, "%3.1e", st.magnitude);
                break;
        }
        return;
    }
    switch (k) {
        case 0:
            std::sprintf(out, "%6d", -n);
            break;
        case -1:
            // Written by hand: a count of 20 gives "  -2.0". Since the count is below 100, t is a
            // single digit.
            out[0] = ' ';
            out[1] = ' ';
            out[2] = '-';
            out[3] = static_cast<char>('0' + t);
            out[4] = '.';
            out[5] = static_cast<char>('0' + u);
            out[6] = '\0';
            break;
        case -2:
            std::sprintf(out, "  -0.%d%d", t, u);
            break;
        case -3:
            std::sprintf(out, " -0.0%d%d", t, u);
            break;
        case -4:
            std::sprintf(out, "-0.00%d%d", t, u);
            break;
        case -5:
            std::sprintf(out, "-0.000%d%d", t, u);
            break;
        default:
            std::sprintf(out, "%3.1e", -st.magnitude);
            break;
    }
}

Stage runProc(double normValue, double reference, double measured, double tolerance, char* toleranceOut,
              char* deviationOut) {
    char scratchTolerance[32];
    char scratchDeviation[32];
    // Scratch buffers let povCheckValueProcDetails run the same steps without keeping texts.
    char* tolTarget = toleranceOut != nullptr ? toleranceOut : scratchTolerance;
    char* devTarget = deviationOut != nullptr ? deviationOut : scratchDeviation;
    const double deviation = ((measured - reference) * 100.0) / normValue;
    Stage st = toleranceStage(tolerance);
    st.negative = deviation < 0;
    st.magnitude = st.negative ? -deviation : deviation;
    toleranceText(st, tolTarget);
    // deviationText reads the count and class, so it must follow countStage; toleranceText needs
    // only toleranceStage's fields.
    countStage(st, measured, reference);
    deviationText(st, devTarget);
    return st;
}

}  // namespace

int32_t povCheckValueProc(double normValue, double reference, double measured, double tolerance, char* toleranceText,
                          char* deviationText) {
    return runProc(normValue, reference, measured, tolerance, toleranceText, deviationText).verdict;
}

ProcDetails povCheckValueProcDetails(double normValue, double reference, double measured, double tolerance) {
    const Stage st = runProc(normValue, reference, measured, tolerance, nullptr, nullptr);
    return {st.mantissa, st.toleranceClass, st.overflow,       st.countBefore,
            st.negative, st.count,          st.deviationClass, st.verdict};
}

}  // namespace reference
