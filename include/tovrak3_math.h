/* tovrak3_math: measurement arithmetic for test-and-measurement hosts.
 *
 * Four functions, no state: every call reads only its arguments, writes only
 * the outputs named below, never allocates, never fails and never changes the
 * caller's floating-point modes. Any function may be called from any thread at
 * any time, with no set-up or clean-up call. The caller owns every array and
 * buffer; no call keeps a pointer after it returns. Results are bit-exact:
 * IEEE 754 binary64, each operation rounded on its own to nearest, ties to
 * even, the same on every platform, NaNs included (x86's are the rule).
 */
#ifndef TOVRAK3_MATH_H
#define TOVRAK3_MATH_H

#include <stdint.h>

#define TOVRAK3_MATH_VERSION_MAJOR 1
#define TOVRAK3_MATH_VERSION_MINOR 0

#if defined(_WIN32)
#if defined(TOVRAK3_MATH_BUILDING)
#define TOVRAK3_MATH_API __declspec(dllexport)
#else
#define TOVRAK3_MATH_API __declspec(dllimport)
#endif
#define TOVRAK3_MATH_CALL __cdecl
#else
#define TOVRAK3_MATH_API __attribute__((visibility("default")))
#define TOVRAK3_MATH_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Translates `count` raw 14-bit converter code words into physical values in
 * the unit of `fullScale`: results[i] = fullScale * (k - 8192) / 8192 with
 * k = codes[i] & 0x3FFF, correctly rounded (one rounding). Code 8192 is zero,
 * code 0 is -fullScale; bits 14 and 15 are ignored. An infinite `fullScale`
 * gives infinities and, at code 8192, the NaN FFF8000000000000 (binary32
 * FFC00000); a NaN `fullScale` gives that NaN made quiet, its sign and
 * payload kept.
 * A `count` of zero or less touches nothing (both pointers may then be null).
 * Otherwise `codes` holds `count` readable words and `results` room for
 * `count` values; both belong to the caller and must not overlap. */
TOVRAK3_MATH_API void TOVRAK3_MATH_CALL tovrak3Math_translateResults(double fullScale, const uint16_t* codes,
                                                                     double* results, int32_t count);

/* As tovrak3Math_translateResults, in binary32: `fullScale` is widened
 * exactly, the product formed exactly and rounded once to float on store. */
TOVRAK3_MATH_API void TOVRAK3_MATH_CALL tovrak3Math_translateResultsFloat(float fullScale, const uint16_t* codes,
                                                                          float* results, int32_t count);

/* Judges `measured` against `reference` with an absolute `tolerance` in the
 * same unit. Both values are first rounded to seven significant decimal
 * digits (as "%.6e" writes them); the tolerance is widened by the factor
 * 1.000000001 so that a decimal difference equal to it passes.
 * Returns 0 when the rounded values differ by no more than
 * tolerance * 1.000000001 (or when that comparison is unordered, a NaN),
 * otherwise 1. A negative tolerance fails every pair. Exchanging `measured`
 * and `reference` changes nothing.
 * NaN and infinite arguments are not refused: a NaN one, or two equal
 * infinities, pass (verdict 0), as does any pair with an infinite tolerance.
 * Hosts that must not pass a reading that is not a number test for it first;
 * the Python and .NET bindings fail such calls, with the same deviation.
 * `deviationOut` may be null; otherwise it receives the absolute difference
 * of the two rounded values, whatever the verdict; when that is a NaN (a NaN
 * value, equal infinities), it is 7FF8000000000000. */
TOVRAK3_MATH_API int32_t TOVRAK3_MATH_CALL tovrak3Math_povCheckValueAbs(double measured, double reference,
                                                                        double tolerance, double* deviationOut);

/* Judges `measured` against `reference` with a `tolerance` in percent of
 * `normValue`, at the resolution of the tolerance's two significant digits.
 * The deviation is (measured - reference) * 100 / normValue percent.
 * Returns 0 when the deviation's magnitude, counted in units of the
 * tolerance's second digit (rounded half up; a deviation that is not zero
 * counts at least one unit), does not exceed the tolerance in those units:
 * against 1.5 every deviation below 1.55 passes. Otherwise returns 1.
 * Zero, negative, NaN or infinite tolerances pass only equal values. A zero
 * or NaN `normValue`, a NaN value, or a deviation too large to count in
 * 32 bits fails. An infinite `normValue` makes the deviation of finite
 * values zero, which passes; the Python and .NET bindings fail every call with a NaN or
 * infinite argument, with the same texts.
 * `toleranceText` and `deviationText` each receive a right-aligned report
 * text and its terminating zero: fixed-point at the tolerance's resolution
 * from 1 down to 0.00001 ("   1.5", "  0.25", "0.00025"; the deviation
 * one character wider when not negative: "    0.3", "  -0.3"), coarser
 * when the deviation needs more than two digits ("    3.7"), ">100.0" or
 * "> -100.0" from 100 percent on, and the "%3.1e" form elsewhere ("5.0e-05").
 * Either pointer may be null (the text is then not delivered); a non-null
 * buffer must hold at least 10 bytes. Nothing past the terminating zero is
 * written. When both point to one buffer it ends up holding the deviation
 * text. */
TOVRAK3_MATH_API int32_t TOVRAK3_MATH_CALL tovrak3Math_povCheckValueProc(double normValue, double reference,
                                                                         double measured, double tolerance,
                                                                         char* toleranceText, char* deviationText);

#ifdef __cplusplus
}
#endif

#endif /* TOVRAK3_MATH_H */
