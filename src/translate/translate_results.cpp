// Raw converter code words to physical values.
//
// A code word carries a 14-bit bipolar offset-binary code k: 8192 is zero,
// 0 is minus full scale. The result is fullScale * (k - 8192) / 8192 with a
// single rounding.
//
// The general form, fullScale * (k * 2^-13 - 1.0), rounds only in the
// multiplication: k * 2^-13 and the subtraction of 1 are exact. Wherever
// step = fullScale * 2^-13 is exact (all but full scales so tiny that the
// step loses bits as a subnormal), (k - 8192) * step is the same exact
// product under the same single rounding, with one operation per sample
// that rounds and none that depends on the previous one.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "non_finite_full_scale.h"
#include "tovrak3_math.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint16_t kCodeMask = 0x3FFF;  // bits 14 and 15 carry no code
constexpr int32_t kZeroCode = 8192;
constexpr double kCodeStep = 0x1p-13;  // one step is fullScale / 8192
constexpr float kCodeStepFloat = 0x1p-13F;

// k - 8192 as a double, exactly, without an int-to-double conversion: the
// code as the low mantissa bits of 2^52 gives the double 2^52 + k, and
// subtracting 2^52 + 8192 from it is exact.
constexpr uint32_t kTwoToThe52HighWord = 0x43300000;
constexpr double kTwoToThe52PlusZeroCode = 0x1p52 + kZeroCode;

inline double centredCode(uint16_t codeWord) {
    const uint64_t bits = uint64_t{kTwoToThe52HighWord} << 32 | (codeWord & kCodeMask);
    double twoToThe52PlusCode;
    std::memcpy(&twoToThe52PlusCode, &bits, sizeof bits);
    return twoToThe52PlusCode - kTwoToThe52PlusZeroCode;
}

// Exact: an integer below 2^14 scaled by a power of two, minus one.
inline double unitsOfFullScale(uint16_t codeWord) {
    return static_cast<double>(codeWord & kCodeMask) * kCodeStep - 1.0;
}

#if defined(__SSE2__)
// Blocks far larger than the caches are written around them: a streaming
// store does not first read the output line it overwrites, which saves a
// third of the memory traffic. Smaller blocks stay in the cache for the
// caller, who is about to read them.
constexpr int32_t kStreamingSamples = 1 << 19;  // 4 MiB of results

// Eight samples a round from index i on, each as centredCode() forms it:
// interleaving the masked words with zero words and then with the high word
// of 2^52 builds the eight doubles 2^52 + k in two steps of shuffles, the
// least work per sample a 16-byte vector unit allows. Returns where it
// stopped, fewer than eight samples before the end.
template <bool kStreaming>
int32_t translateEightAtATime(double step, const uint16_t* codes, double* results, int32_t i, int32_t count) {
    const __m128i codeMask = _mm_set1_epi16(static_cast<short>(kCodeMask));
    const __m128i zero = _mm_setzero_si128();
    const __m128i highWords = _mm_set1_epi32(static_cast<int>(kTwoToThe52HighWord));
    const __m128d offset = _mm_set1_pd(kTwoToThe52PlusZeroCode);
    const __m128d steps = _mm_set1_pd(step);
    for (; i + 8 <= count; i += 8) {
        const __m128i words = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i)), codeMask);
        const __m128i low = _mm_unpacklo_epi16(words, zero);
        const __m128i high = _mm_unpackhi_epi16(words, zero);
        const __m128i pairs[4] = {_mm_unpacklo_epi32(low, highWords), _mm_unpackhi_epi32(low, highWords),
                                  _mm_unpacklo_epi32(high, highWords), _mm_unpackhi_epi32(high, highWords)};
        for (ptrdiff_t pair = 0; pair < 4; ++pair) {
            const __m128d product = _mm_mul_pd(_mm_sub_pd(_mm_castsi128_pd(pairs[pair]), offset), steps);
            if (kStreaming) {
                _mm_stream_pd(results + i + 2 * pair, product);
            } else {
                _mm_storeu_pd(results + i + 2 * pair, product);
            }
        }
    }
    if (kStreaming) {
        _mm_sfence();  // streaming stores are weakly ordered: publish them before returning
    }
    return i;
}
#endif

// results[i] = (k - 8192) * step for the whole block.
void translateWithExactStep(double step, const uint16_t* codes, double* results, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__)
    if (count >= kStreamingSamples) {
        // Streaming stores need 16-byte alignment; a double array may start
        // 8 bytes off.
        if (reinterpret_cast<uintptr_t>(results) % 16 != 0) {
            results[0] = centredCode(codes[0]) * step;
            i = 1;
        }
        i = translateEightAtATime<true>(step, codes, results, i, count);
    } else {
        i = translateEightAtATime<false>(step, codes, results, i, count);
    }
#endif
    for (; i < count; ++i) {
        results[i] = centredCode(codes[i]) * step;
    }
}

inline float centredCodeTimesStep(uint16_t codeWord, float step) {
    return static_cast<float>((codeWord & kCodeMask) - kZeroCode) * step;
}

#if defined(__SSE2__)
constexpr int32_t kStreamingSamplesFloat = 1 << 20;  // 4 MiB of results, as for binary64

// Eight binary32 samples a round from index i on: k - 8192 as 16-bit
// integers (-8192 to 8191), widened to 32 bits with their sign, converted to
// float exactly and multiplied by the exact step, one rounding as in
// centredCodeTimesStep(). Returns where it stopped, fewer than eight samples
// before the end.
template <bool kStreaming>
int32_t translateFloatEightAtATime(float step, const uint16_t* codes, float* results, int32_t i, int32_t count) {
    const __m128i codeMask = _mm_set1_epi16(static_cast<short>(kCodeMask));
    const __m128i zeroCode = _mm_set1_epi16(static_cast<short>(kZeroCode));
    const __m128 steps = _mm_set1_ps(step);
    for (; i + 8 <= count; i += 8) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i));
        const __m128i centred = _mm_sub_epi16(_mm_and_si128(words, codeMask), zeroCode);
        // Each 16-bit value in the upper half of a 32-bit lane, shifted down
        // with its sign.
        const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(centred, centred), 16);
        const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(centred, centred), 16);
        const __m128 lowProducts = _mm_mul_ps(_mm_cvtepi32_ps(low), steps);
        const __m128 highProducts = _mm_mul_ps(_mm_cvtepi32_ps(high), steps);
        if (kStreaming) {
            _mm_stream_ps(results + i, lowProducts);
            _mm_stream_ps(results + i + 4, highProducts);
        } else {
            _mm_storeu_ps(results + i, lowProducts);
            _mm_storeu_ps(results + i + 4, highProducts);
        }
    }
    if (kStreaming) {
        _mm_sfence();  // streaming stores are weakly ordered: publish them before returning
    }
    return i;
}
#endif

// results[i] = (k - 8192) * step in binary32 for the whole block.
void translateFloatWithExactStep(float step, const uint16_t* codes, float* results, int32_t count) {
    int32_t i = 0;
#if defined(__SSE2__)
    if (count >= kStreamingSamplesFloat) {
        // Streaming stores need 16-byte alignment; a float array may start
        // 4, 8 or 12 bytes off.
        for (; reinterpret_cast<uintptr_t>(results + i) % 16 != 0; ++i) {
            results[i] = centredCodeTimesStep(codes[i], step);
        }
        i = translateFloatEightAtATime<true>(step, codes, results, i, count);
    } else {
        i = translateFloatEightAtATime<false>(step, codes, results, i, count);
    }
#endif
    for (; i < count; ++i) {
        results[i] = centredCodeTimesStep(codes[i], step);
    }
}

}  // namespace

extern "C" void TOVRAK3_MATH_CALL tovrak3Math_translateResults(double fullScale, const uint16_t* codes, double* results,
                                                               int32_t count) {
    if (tovrak3::translateNonFiniteFullScale(fullScale, codes, results, count)) {
        return;
    }
    const double step = fullScale * kCodeStep;
    // False for a step that lost bits.
    if (step * 8192.0 == fullScale) {
        translateWithExactStep(step, codes, results, count);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        results[i] = fullScale * unitsOfFullScale(codes[i]);
    }
}

extern "C" void TOVRAK3_MATH_CALL tovrak3Math_translateResultsFloat(float fullScale, const uint16_t* codes,
                                                                    float* results, int32_t count) {
    if (tovrak3::translateNonFiniteFullScale(fullScale, codes, results, count)) {
        return;
    }
    // A float multiplication of two exact factors rounds the exact product
    // once to float, as the general form does: |k - 8192| <= 8192 is exact
    // in float, and so is the step unless it lost bits as a float subnormal.
    const float step = fullScale * kCodeStepFloat;
    if (step * 8192.0F == fullScale) {
        translateFloatWithExactStep(step, codes, results, count);
        return;
    }
    const double wideFullScale = fullScale;  // exact widening
    for (int32_t i = 0; i < count; ++i) {
        // At most 24 + 14 significant bits: the binary64 product is exact,
        // so the store to float is the only rounding.
        results[i] = static_cast<float>(wideFullScale * unitsOfFullScale(codes[i]));
    }
}
