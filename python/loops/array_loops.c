/* The array loops of the Python package (see array_loops.h). They hold no
 * arithmetic of their own: every result is the export's, except that an
 * element with a NaN or an infinity among its inputs never passes. */
#include "array_loops.h"

#include <string.h>

/* Element access through memcpy: numpy's buffers need not be aligned for
 * the element type; the compiler makes a plain load or store of it. */
static double load_double(const char *element) {
    double value;
    memcpy(&value, element, sizeof value);
    return value;
}

static void store_double(char *element, double value) { memcpy(element, &value, sizeof value); }

/* Neither a NaN nor an infinity: the exponent field is not all ones. Told by
 * the bits, whatever the compiler's flags make of comparisons. */
static int is_finite(double value) {
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return (bits & UINT64_C(0x7FF0000000000000)) != UINT64_C(0x7FF0000000000000);
}

void tovrak3MathLoops_checkAbs(Tovrak3MathCheckAbs check, ptrdiff_t count, const void *measured,
                               ptrdiff_t measuredStride, const void *reference, ptrdiff_t referenceStride,
                               const void *tolerance, ptrdiff_t toleranceStride, void *passed, ptrdiff_t passedStride,
                               void *deviation, ptrdiff_t deviationStride) {
    const char *measuredAt = measured, *referenceAt = reference, *toleranceAt = tolerance;
    unsigned char *passedAt = passed;
    char *deviationAt = deviation;
    for (ptrdiff_t i = 0; i < count; ++i) {
        double deviationOut;
        const double m = load_double(measuredAt), r = load_double(referenceAt), t = load_double(toleranceAt);
        const int32_t verdict = check(m, r, t, &deviationOut);
        *passedAt = verdict == 0 && is_finite(m) && is_finite(r) && is_finite(t);
        store_double(deviationAt, deviationOut);
        measuredAt += measuredStride;
        referenceAt += referenceStride;
        toleranceAt += toleranceStride;
        passedAt += passedStride;
        deviationAt += deviationStride;
    }
}

void tovrak3MathLoops_checkPercent(Tovrak3MathCheckProc check, ptrdiff_t count, const void *normValue,
                                   ptrdiff_t normValueStride, const void *reference, ptrdiff_t referenceStride,
                                   const void *measured, ptrdiff_t measuredStride, const void *tolerance,
                                   ptrdiff_t toleranceStride, void *passed, ptrdiff_t passedStride, void *toleranceText,
                                   ptrdiff_t toleranceTextStride, void *deviationText, ptrdiff_t deviationTextStride) {
    const char *normValueAt = normValue, *referenceAt = reference, *measuredAt = measured, *toleranceAt = tolerance;
    unsigned char *passedAt = passed;
    char *toleranceTextAt = toleranceText, *deviationTextAt = deviationText;
    for (ptrdiff_t i = 0; i < count; ++i) {
        /* The library writes a text and its zero byte and nothing else, into
         * the row itself (a row is the library's text buffer size): a row
         * cleared first ends in zero bytes, as numpy's byte strings do. */
        memset(toleranceTextAt, 0, TOVRAK3_MATH_LOOPS_TEXT_WIDTH);
        memset(deviationTextAt, 0, TOVRAK3_MATH_LOOPS_TEXT_WIDTH);
        const double n = load_double(normValueAt), r = load_double(referenceAt), m = load_double(measuredAt),
                     t = load_double(toleranceAt);
        const int32_t verdict = check(n, r, m, t, toleranceTextAt, deviationTextAt);
        *passedAt = verdict == 0 && is_finite(n) && is_finite(r) && is_finite(m) && is_finite(t);
        normValueAt += normValueStride;
        referenceAt += referenceStride;
        measuredAt += measuredStride;
        toleranceAt += toleranceStride;
        passedAt += passedStride;
        toleranceTextAt += toleranceTextStride;
        deviationTextAt += deviationTextStride;
    }
}
