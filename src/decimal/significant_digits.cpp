// Rounding to significant decimal digits.
//
// Fast path: for a value whose decimal exponent e keeps 10^(n-1-e) within
// 10^-22 to 10^22, that power is an exact binary64, so value * 10^(n-1-e)
// (or value / 10^(e-n+1)) is the exact scaled value rounded once: off by at
// most half a unit in the last place, below 2^-29 for a scaled value under
// 10^7. Farther out the power itself is rounded, and the scaled value is off
// by a few units in its last place, still below 2^-26. Rounding it to a
// whole number gives the correctly rounded digits unless its fraction lies
// within 2^-20 of one half. There, with an exact power, the fraction against
// one half decides unless they are equal, and then the exact error of the
// scaling (Dekker's two-product), and then the even digit; with a rounded
// power, and for subnormal values, the exact conversion decides (a few in a
// million of the drawn values).
//
// Reading seven digits back is one multiplication or division of two exact
// binary64 values, the digits and 10^|e-6|, again a single correct rounding
// (Clinger's fast path); outside |e-6| <= 22 the exact conversion reads them.
#include <cmath>
#include <cstring>
#include <limits>

#include "decimal.h"
#include "exact_decimal.h"
#include "powers_of_ten.h"

namespace tovrak3 {

namespace {

// 10^0 to 10^22: every one exactly a binary64.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;

// A scaled value below 10^7 < 2^24 is off by at most 2^-30, far inside this
// half-width around one half.
constexpr double kUndecidedHalfWidth = 0x1p-20;

constexpr uint64_t kExponentMask = 0x7FF;
constexpr int kExponentBias = 1023;

constexpr uint64_t kFractionMask = (uint64_t{1} << 52) - 1;
// 2^52: from there to 2^53 a binary64's fraction field holds its distance
// from 2^52, a whole number.
constexpr double kWholeShift = 0x1p52;

// The exact conversion, with the value's sign. Out of line: inlined, its
// big integers would make the fast path save and restore registers on
// every call.
[[gnu::noinline, gnu::cold]] DecimalDigits exactlyRounded(double value, int significantDigits) {
    const ExactDigits exact = exactDigits(std::fabs(value), significantDigits);
    return {exact.digits, exact.exponent, std::signbit(value)};
}

// The decimal exponent of a normal value, or one less, from its binary
// exponent b: floor(b * log10(2)). Where the approximation of log10(2) makes
// it two less, the caller takes the exact path.
int32_t decimalExponentEstimate(double magnitude) {
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int32_t binaryExponent = static_cast<int32_t>((bits >> 52) & kExponentMask) - kExponentBias;
    return (binaryExponent * 78913) >> 18;  // 78913 / 2^18: log10(2) to six digits; >> floors
}

// magnitude * 10^power with an exact power, one rounding.
double scaledByPowerOfTen(double magnitude, int power) {
    return power >= 0 ? magnitude * kExactPowersOfTen[power] : magnitude / kExactPowersOfTen[-power];
}

// The pieces of a Veltkamp split: a value as high + low, each with at most
// 26 significant bits, so that products of pieces are exact.
struct SplitParts {
    double high;
    double low;
};

SplitParts split(double value) {
    constexpr double kSplitter = 0x1p27 + 1.0;
    const double scaled = kSplitter * value;
    const double high = scaled - (scaled - value);
    return {high, value - high};
}

// a * b - product exactly, for product = a * b rounded (Dekker's two-product,
// without a fused multiply-add).
double productError(double a, double b, double product) {
    const SplitParts x = split(a);
    const SplitParts y = split(b);
    return ((x.high * y.high - product) + x.high * y.low + x.low * y.high) + x.low * y.low;
}

// The sign of (exact magnitude * 10^power) - scaled, for an exact power of
// ten (|power| <= 22) and scaled its rounded value: positive when the exact
// value lies above. Scaled values here are below 10^7 and magnitudes at most
// 10^29, far from overflow and underflow, so every step is exact.
double scalingError(double magnitude, int power, double scaled) {
    if (power >= 0) {
        return productError(magnitude, kExactPowersOfTen[power], scaled);
    }
    // magnitude / 10^k lies above scaled when magnitude > scaled * 10^k.
    const double divisor = kExactPowersOfTen[-power];
    const double product = scaled * divisor;
    return (magnitude - product) - productError(scaled, divisor, product);
}

// magnitude * 10^power, one rounding where the power is exact, a few units
// in the last place where it is not.
double scaledToDigits(double magnitude, int power) {
    return power >= -kLargestExactPower && power <= kLargestExactPower ? scaledByPowerOfTen(magnitude, power)
                                                                       : timesRoundedPowerOfTen(magnitude, power);
}

// The digits of a scaled value within kUndecidedHalfWidth of a half, for an
// exact power: its fraction against one half where they differ, then the
// exact error of the scaling, then the even digit. Out of line: rare, and
// long enough to crowd the fast path.
[[gnu::noinline, gnu::cold]] int32_t digitsNearHalf(double magnitude, int power, double scaled) {
    // Below 10^7 < 2^31: a 32-bit conversion truncates exactly.
    const auto whole = static_cast<int32_t>(scaled);
    double direction = (scaled - static_cast<double>(whole)) - 0.5;  // both steps exact
    if (direction == 0.0) {
        direction = scalingError(magnitude, power, scaled);
    }
    if (direction == 0.0) {
        direction = whole % 2 != 0 ? 1.0 : -1.0;  // an exact tie: to the even digit
    }
    return whole + (direction > 0.0 ? 1 : 0);
}

// digits (below 2^24) * 10^power for the far decades, if it can be settled
// quickly: the product with 10^power as high + low is formed to about
// 2^-104 of itself (digits * high exactly as a sum of two binary64 values),
// and its rounding is certain unless it lies within 2^-30 of a half unit of
// a midpoint. False where uncertain, at powers of two (whose gap below is
// half the gap above) and outside the pairs' range.
bool readFarDecades(uint64_t digits, int32_t power, double& result) {
    const PowerOfTenPair* const pair = powerOfTenPair(power);
    if (pair == nullptr) {
        return false;
    }
    // high split into 26 and 27 significant bits: each product with digits
    // (24 bits) is exact.
    uint64_t highBits;
    std::memcpy(&highBits, &pair->high, sizeof highBits);
    const uint64_t upperBits = highBits & ~((uint64_t{1} << 27) - 1);
    double upper;
    std::memcpy(&upper, &upperBits, sizeof upper);
    const double lower = pair->high - upper;
    const auto wholeDigits = static_cast<double>(digits);
    const double upperProduct = wholeDigits * upper;
    const double lowerProduct = wholeDigits * lower;
    // Their sum and its exact rounding error (two-sum).
    const double sum = upperProduct + lowerProduct;
    const double sumPart = sum - upperProduct;
    const double sumError = (upperProduct - (sum - sumPart)) + (lowerProduct - sumPart);
    const double tail = sumError + wholeDigits * pair->low;
    const double rounded = sum + tail;
    const double distance = (sum - rounded) + tail;  // sum - rounded is exact

    uint64_t roundedBits;
    std::memcpy(&roundedBits, &rounded, sizeof roundedBits);
    const uint64_t biasedExponent = (roundedBits >> 52) & kExponentMask;
    // Infinite, a power of two, or too near the subnormals: the half gap
    // below would be wrong. The first two occur for no seven-digit rounding
    // of a binary64 (it stays below the largest value; the closest any
    // 7-digit decimal of the far decades comes to a power of two is 4.8e-11
    // relative, far more than half a unit); they stay for safety, should
    // other digits ever be read here.
    if (biasedExponent == kExponentMask || (roundedBits & kFractionMask) == 0 || biasedExponent <= 52 + 30) {
        return false;
    }
    double halfGap;
    const uint64_t halfGapBits = (biasedExponent - 53) << 52;  // 2^(exponent - 53)
    std::memcpy(&halfGap, &halfGapBits, sizeof halfGap);
    if (std::fabs(distance) >= halfGap - halfGap * 0x1p-30) {
        return false;  // near a midpoint: only the exact conversion can tell
    }
    result = rounded;
    return true;
}

// digits * 10^power for a power beyond the exact ones. Out of line, for the
// fast path's sake, as exactlyRounded().
[[gnu::noinline, gnu::cold]] double readFarDecimal(uint64_t digits, int32_t power) {
    double result;
    if (readFarDecades(digits, power, result)) {
        return result;
    }
    return exactDecimalToDouble(digits, power);
}

}  // namespace

DecimalDigits roundToSignificantDigits(double value, int significantDigits) {
    if (value == 0.0) {
        return {0, 0, std::signbit(value)};
    }
    const double magnitude = std::fabs(value);
    const double smallest = kExactPowersOfTen[significantDigits - 1];  // 10^(n-1)
    const double beyond = kExactPowersOfTen[significantDigits];        // 10^n
    int32_t exponent = decimalExponentEstimate(magnitude);
    double scaled = scaledToDigits(magnitude, significantDigits - 1 - exponent);
    if (scaled >= beyond) {  // the estimate was one too low
        ++exponent;
        scaled = scaledToDigits(magnitude, significantDigits - 1 - exponent);
        if (scaled >= beyond) {
            // Cannot happen: the estimate is floor(b * log10(2)) exactly for
            // every binary exponent b (78913 / 2^18 checked against log10(2)
            // from -1022 to 1023), never two too low. Kept so that no value
            // could come out with n + 1 digits.
            return exactlyRounded(value, significantDigits);
        }
    }
    if (scaled < smallest) {
        return exactlyRounded(value, significantDigits);  // too high: a subnormal value
    }
    const int power = significantDigits - 1 - exponent;
    // Below 10^7 < 2^52: 2^52 added leaves no bit for a fraction, so the sum
    // is 2^52 plus the scaled value rounded to a whole number, which its
    // low bits hold.
    const double shifted = scaled + kWholeShift;
    const double offWhole = scaled - (shifted - kWholeShift);  // exact, -0.5 to 0.5
    int32_t digits;
    if (std::fabs(offWhole) >= 0.5 - kUndecidedHalfWidth) {
        // Too close to a half to tell which way the exact scaled value rounds.
        if (power < -kLargestExactPower || power > kLargestExactPower) {
            return exactlyRounded(value, significantDigits);  // a rounded power: only the exact conversion can tell
        }
        digits = digitsNearHalf(magnitude, power, scaled);
    } else {
        uint64_t shiftedBits;
        std::memcpy(&shiftedBits, &shifted, sizeof shiftedBits);
        digits = static_cast<int32_t>(shiftedBits & kFractionMask);
    }
    if (digits == static_cast<int32_t>(beyond)) {  // 9.99..95 and up carries into the next decade
        digits = static_cast<int32_t>(smallest);
        ++exponent;
    }
    return {static_cast<uint64_t>(digits), exponent, std::signbit(value)};
}

// Flattened: the rounding's fast path inlined, the rare paths (marked
// noinline) still calls.
[[gnu::flatten]] double roundToSevenDigits(double value) {
    if (std::isnan(value)) {
        return std::copysign(std::numeric_limits<double>::quiet_NaN(), value);
    }
    if (std::isinf(value)) {
        return value;
    }
    const DecimalDigits rounded = roundToSignificantDigits(value, 7);
    const int power = rounded.exponent - 6;  // of the last digit
    const double magnitude =
        power >= -kLargestExactPower && power <= kLargestExactPower
            ? scaledByPowerOfTen(static_cast<double>(rounded.digits), power)  // digits < 2^53: exact
            : readFarDecimal(rounded.digits, power);
    return rounded.negative ? -magnitude : magnitude;
}

}  // namespace tovrak3
