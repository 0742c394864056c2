// Raw converter code words to physical values.
//
// A code word carries a 14-bit bipolar offset-binary code k: 8192 is zero,
// 0 is minus full scale. The result is fullScale * (k - 8192) / 8192 with a
// single rounding: k * 2^-13 and the subtraction of 1 are exact, so the
// multiplication by fullScale is the only operation that rounds.
#include "tovrak3_math.h"

namespace {

constexpr uint16_t kCodeMask = 0x3FFF;     // bits 14 and 15 carry no code
constexpr double kCodeStep = 0x1p-13;      // one step is fullScale / 8192

// Exact: an integer below 2^14 scaled by a power of two, minus one.
inline double unitsOfFullScale(uint16_t codeWord) {
    return static_cast<double>(codeWord & kCodeMask) * kCodeStep - 1.0;
}

}  // namespace

extern "C" void TOVRAK3_MATH_CALL tovrak3Math_translateResults(double fullScale, const uint16_t* codes,
                                                               double* results, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        results[i] = fullScale * unitsOfFullScale(codes[i]);
    }
}

extern "C" void TOVRAK3_MATH_CALL tovrak3Math_translateResultsFloat(float fullScale, const uint16_t* codes,
                                                                    float* results, int32_t count) {
    const double wideFullScale = fullScale;  // exact widening
    for (int32_t i = 0; i < count; ++i) {
        // At most 24 + 14 significant bits: the binary64 product is exact,
        // so the store to float is the only rounding.
        results[i] = static_cast<float>(wideFullScale * unitsOfFullScale(codes[i]));
    }
}
