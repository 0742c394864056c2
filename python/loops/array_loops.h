/* The array loops of the Python package: plain C over strided buffers.
 *
 * Each entry point judges `count` elements, reading operand i of element j at
 * `operand + j * stride` (strides in bytes, zero for a broadcast value), and
 * calls the library's export, handed in as a function pointer, once per
 * element. So the arrays get exactly the results of the library file the
 * caller loaded, and the loops need neither the library's import library nor
 * any Python or numpy headers: the package calls them through ctypes, once per
 * block that numpy's iterator hands out.
 */
#ifndef TOVRAK3_MATH_ARRAY_LOOPS_H
#define TOVRAK3_MATH_ARRAY_LOOPS_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define TOVRAK3_MATH_LOOPS_EXPORT __declspec(dllexport)
#else
#define TOVRAK3_MATH_LOOPS_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes of one report text in the arrays: the library's text buffer size,
 * which holds every text and its zero byte. */
#define TOVRAK3_MATH_LOOPS_TEXT_WIDTH 10

typedef int32_t (*Tovrak3MathCheckAbs)(double measured, double reference, double tolerance, double *deviationOut);
typedef int32_t (*Tovrak3MathCheckProc)(double normValue, double reference, double measured, double tolerance,
                                        void *toleranceText, char *deviationText);

/* Passed is the export's verdict 0, and 0 (failed) for any element with a NaN
 * or an infinity among its inputs: what cannot be judged never passes.
 *
 * (measured, reference, tolerance) -> (passed: one byte, 1 = passed; deviation: binary64)
 * Operands are untyped: any element address of numpy's buffers. */
TOVRAK3_MATH_LOOPS_EXPORT void tovrak3MathLoops_checkAbs(Tovrak3MathCheckAbs check, ptrdiff_t count,
                                                         const void *measured, ptrdiff_t measuredStride,
                                                         const void *reference, ptrdiff_t referenceStride,
                                                         const void *tolerance, ptrdiff_t toleranceStride, void *passed,
                                                         ptrdiff_t passedStride, void *deviation,
                                                         ptrdiff_t deviationStride);

/* (norm value, reference, measured, tolerance) -> (passed: one byte; the two
 * texts: TOVRAK3_MATH_LOOPS_TEXT_WIDTH contiguous bytes each, the text then
 * zero bytes to the end) */
TOVRAK3_MATH_LOOPS_EXPORT void tovrak3MathLoops_checkPercent(
    Tovrak3MathCheckProc check, ptrdiff_t count, const void *normValue, ptrdiff_t normValueStride,
    const void *reference, ptrdiff_t referenceStride, const void *measured, ptrdiff_t measuredStride,
    const void *tolerance, ptrdiff_t toleranceStride, void *passed, ptrdiff_t passedStride, void *toleranceText,
    ptrdiff_t toleranceTextStride, void *deviationText, ptrdiff_t deviationTextStride);

/* Maps in the pages of `bytes` bytes from `start`, memory the caller is
 * about to write in full (a new output array), in one step rather than one
 * fault per page as the loop first writes each. Changes no byte; does
 * nothing where the system has no such step (Windows, Linux before 5.14). */
TOVRAK3_MATH_LOOPS_EXPORT void tovrak3MathLoops_populateOutput(void *start, size_t bytes);

#ifdef __cplusplus
}
#endif

#endif
