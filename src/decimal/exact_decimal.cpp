// Exact conversions by exact comparison: an estimate from binary64
// arithmetic, then corrected step by step, each step deciding on which side
// of a decimal value a binary64 (or a midpoint between two) lies. The
// comparison scales both sides to whole numbers, m * 2^b against
// d * 5^q * 2^q, and compares those as big integers.
#include "exact_decimal.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "powers_of_ten.h"

namespace tovrak3 {

namespace {

// Whole numbers up to 80 * 32 = 2560 bits. The largest comparison this
// file makes is below 2200 bits: 54 bits of significand times 5^331 times
// 2^1304, or 64 bits of digits times 5^310 times 2^1385.
class BigInteger {
public:
    explicit BigInteger(uint64_t value) {
        limbs_[0] = static_cast<uint32_t>(value);
        limbs_[1] = static_cast<uint32_t>(value >> 32);
        size_ = limbs_[1] != 0 ? 2 : (limbs_[0] != 0 ? 1 : 0);
    }

    void multiply(uint32_t factor) {
        uint64_t carry = 0;
        for (int i = 0; i < size_; ++i) {
            const uint64_t product = uint64_t{limbs_[i]} * factor + carry;
            limbs_[i] = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) {
            limbs_[size_++] = static_cast<uint32_t>(carry);
        }
    }

    void multiplyByPowerOfFive(int exponent) {
        constexpr uint32_t kFiveToThe13 = 1220703125;  // the largest power of five below 2^32
        for (; exponent >= 13; exponent -= 13) {
            multiply(kFiveToThe13);
        }
        uint32_t rest = 1;
        for (; exponent > 0; --exponent) {
            rest *= 5;
        }
        multiply(rest);
    }

    void shiftLeft(int bits) {
        if (size_ == 0) {
            return;
        }
        const int wholeLimbs = bits / 32;
        const int rest = bits % 32;
        if (rest != 0) {
            uint32_t carry = 0;
            for (int i = 0; i < size_; ++i) {
                const uint32_t limb = limbs_[i];
                limbs_[i] = limb << rest | carry;
                carry = limb >> (32 - rest);
            }
            if (carry != 0) {
                limbs_[size_++] = carry;
            }
        }
        if (wholeLimbs != 0) {
            std::memmove(limbs_ + wholeLimbs, limbs_, sizeof(uint32_t) * static_cast<size_t>(size_));
            std::memset(limbs_, 0, sizeof(uint32_t) * static_cast<size_t>(wholeLimbs));
            size_ += wholeLimbs;
        }
    }

    // -1, 0 or 1 as `a` is below, equal to or above `b`.
    static int compare(const BigInteger& a, const BigInteger& b) {
        if (a.size_ != b.size_) {
            return a.size_ < b.size_ ? -1 : 1;
        }
        for (int i = a.size_ - 1; i >= 0; --i) {
            if (a.limbs_[i] != b.limbs_[i]) {
                return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
            }
        }
        return 0;
    }

private:
    static constexpr int kLimbs = 80;
    uint32_t limbs_[kLimbs] = {};
    int size_ = 0;
};

// -1, 0 or 1 as significand * 2^binaryExponent is below, equal to or above
// digits * 10^decimalExponent.
int compareWithDecimal(uint64_t significand, int32_t binaryExponent, uint64_t digits, int32_t decimalExponent) {
    BigInteger binary(significand);
    BigInteger decimal(digits);
    if (decimalExponent >= 0) {
        decimal.multiplyByPowerOfFive(decimalExponent);
    } else {
        binary.multiplyByPowerOfFive(-decimalExponent);
    }
    const int32_t shift = binaryExponent - decimalExponent;
    if (shift >= 0) {
        binary.shiftLeft(shift);
    } else {
        decimal.shiftLeft(-shift);
    }
    return BigInteger::compare(binary, decimal);
}

// A finite binary64 of either sign's magnitude as significand * 2^exponent.
struct BinaryParts {
    uint64_t significand;
    int32_t exponent;
};

BinaryParts binaryParts(double magnitude) {
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    constexpr uint64_t kFractionMask = (uint64_t{1} << 52) - 1;
    const auto biasedExponent = static_cast<int32_t>((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & kFractionMask;
    if (biasedExponent == 0) {
        return {fraction, -1074};  // subnormal
    }
    return {fraction | (uint64_t{1} << 52), biasedExponent - 1075};
}

}  // namespace

ExactDigits exactDigits(double magnitude, int significantDigits) {
    const BinaryParts parts = binaryParts(magnitude);
    uint64_t smallest = 1;  // 10^(n-1)
    for (int i = 1; i < significantDigits; ++i) {
        smallest *= 10;
    }
    const uint64_t beyond = smallest * 10;  // 10^n

    // The decimal exponent of the first digit: 10^e <= magnitude < 10^(e+1).
    auto exponent = static_cast<int32_t>(std::floor(std::log10(magnitude)));
    while (compareWithDecimal(parts.significand, parts.exponent, 1, exponent) < 0) {
        --exponent;
    }
    while (compareWithDecimal(parts.significand, parts.exponent, 1, exponent + 1) >= 0) {
        ++exponent;
    }

    // The digits truncated: d * 10^q <= magnitude < (d + 1) * 10^q.
    const int32_t lastDigit = exponent - significantDigits + 1;
    const double estimate = timesRoundedPowerOfTen(magnitude, -lastDigit);
    auto digits = static_cast<uint64_t>(static_cast<int32_t>(estimate));  // below 10^7
    digits = digits < smallest ? smallest : (digits >= beyond ? beyond - 1 : digits);
    while (digits + 1 < beyond && compareWithDecimal(parts.significand, parts.exponent, digits + 1, lastDigit) >= 0) {
        ++digits;
    }
    while (compareWithDecimal(parts.significand, parts.exponent, digits, lastDigit) < 0) {
        --digits;
    }

    // Rounded: against the midpoint (2d + 1) / 2 * 10^q, ties to the even digit.
    const int side = compareWithDecimal(parts.significand, parts.exponent + 1, 2 * digits + 1, lastDigit);
    if (side > 0 || (side == 0 && digits % 2 != 0)) {
        ++digits;
    }
    if (digits == beyond) {
        return {smallest, exponent + 1};
    }
    return {digits, exponent};
}

double exactDecimalToDouble(uint64_t digits, int32_t decimalExponent) {
    double candidate = timesRoundedPowerOfTen(static_cast<double>(digits), decimalExponent);
    if (std::isinf(candidate)) {
        candidate = std::numeric_limits<double>::max();  // an estimate past the top may still round below it
    }
    for (;;) {
        if (std::isinf(candidate)) {
            return candidate;  // past the largest value by half a unit or more
        }
        const BinaryParts parts = binaryParts(candidate);
        // The midpoint to the next binary64 up: (2m + 1) * 2^(b - 1).
        const int above = compareWithDecimal(2 * parts.significand + 1, parts.exponent - 1, digits, decimalExponent);
        if (above < 0 || (above == 0 && parts.significand % 2 != 0)) {
            candidate = std::nextafter(candidate, HUGE_VAL);
            if (above == 0) {
                // A tie, settled to the even neighbour. No input gets here
                // today: a decimal that is a binary64 midpoint is read exactly
                // by the estimate, which rounds it to the even side itself,
                // except 2^j * 10^23, whose rounded power lies above it.
                // Kept so that the result does not rest on where the
                // estimate lands.
                return candidate;
            }
            continue;
        }
        if (candidate == 0.0) {
            return candidate;
        }
        // The midpoint to the next binary64 down; half as far below a power of two.
        const bool powerOfTwo = parts.significand == (uint64_t{1} << 52) && parts.exponent > -1074;
        const int below =
            powerOfTwo ? compareWithDecimal(4 * parts.significand - 1, parts.exponent - 2, digits, decimalExponent)
                       : compareWithDecimal(2 * parts.significand - 1, parts.exponent - 1, digits, decimalExponent);
        if (below > 0 || (below == 0 && parts.significand % 2 != 0)) {
            candidate = std::nextafter(candidate, 0.0);
            if (below == 0) {
                return candidate;
            }
            continue;
        }
        return candidate;
    }
}

}  // namespace tovrak3
