// Translation at an infinite or NaN full scale, formed from bit patterns.
//
// Processors disagree on the NaN that an arithmetic operation gives: x86
// keeps a NaN operand's sign and payload and gives its default NaN, with the
// sign bit set, for infinity times zero; ARM, POWER and s390x give the
// positive default NaN there; RISC-V replaces every NaN by the positive
// default NaN. x86's results are the library's on every processor, so they
// are written here with integer operations:
//
//   NaN full scale       that NaN made quiet, sign and payload kept, for
//                        every code (binary32: as x86 widens it to binary64
//                        and rounds it back: quiet bit set, payload kept)
//   infinite full scale  code 8192: x86's default NaN (FFF8 0000 0000 0000,
//                        binary32 FFC0 0000); codes below 8192 the opposite
//                        infinity, codes above it the same one
//
// The full scale is examined once, before the block: an ordinary full scale
// costs one integer comparison per call and nothing per sample.
#ifndef TOVRAK3_MATH_NON_FINITE_FULL_SCALE_H
#define TOVRAK3_MATH_NON_FINITE_FULL_SCALE_H

#include <cstdint>
#include <cstring>
#include <limits>

namespace tovrak3 {

template <typename Float>
struct FloatBits;
template <>
struct FloatBits<double> {
    using Type = uint64_t;
};
template <>
struct FloatBits<float> {
    using Type = uint32_t;
};

// Writes the block and returns true when `fullScale` is infinite or NaN;
// returns false, touching nothing, for a finite one.
template <typename Float>
bool translateNonFiniteFullScale(Float fullScale, const uint16_t* codes, Float* results, int32_t count) {
    using Bits = typename FloatBits<Float>::Type;
    constexpr int kFractionBits = std::numeric_limits<Float>::digits - 1;
    constexpr Bits kSign = Bits{1} << (sizeof(Bits) * 8 - 1);
    constexpr Bits kFraction = (Bits{1} << kFractionBits) - 1;
    constexpr Bits kExponent = ~kSign & ~kFraction;  // all ones: infinity or NaN
    constexpr Bits kQuiet = Bits{1} << (kFractionBits - 1);
    constexpr Bits kDefaultNaN = kSign | kExponent | kQuiet;  // x86's, for an invalid operation
    constexpr uint16_t kCodeMask = 0x3FFF;
    constexpr int32_t kZeroCode = 8192;

    Bits bits;
    std::memcpy(&bits, &fullScale, sizeof bits);
    if ((bits & kExponent) != kExponent) {
        return false;
    }
    if ((bits & kFraction) != 0) {
        const Bits quietNaN = bits | kQuiet;
        for (int32_t i = 0; i < count; ++i) {
            std::memcpy(results + i, &quietNaN, sizeof quietNaN);
        }
        return true;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t code = codes[i] & kCodeMask;
        const Bits result = code == kZeroCode ? kDefaultNaN : code < kZeroCode ? bits ^ kSign : bits;
        std::memcpy(results + i, &result, sizeof result);
    }
    return true;
}

}  // namespace tovrak3

#endif
