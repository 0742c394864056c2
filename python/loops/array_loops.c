/* The array loops of the Python package (see array_loops.h). They hold no
 * arithmetic of their own: every result is the export's. */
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

void tovrak3MathLoops_checkAbs(Tovrak3MathCheckAbs check, ptrdiff_t count, const char *measured,
                               ptrdiff_t measuredStride, const char *reference, ptrdiff_t referenceStride,
                               const char *tolerance, ptrdiff_t toleranceStride, unsigned char *passed,
                               ptrdiff_t passedStride, char *deviation, ptrdiff_t deviationStride) {
    for (ptrdiff_t i = 0; i < count; ++i) {
        double deviationOut;
        const int32_t verdict =
            check(load_double(measured), load_double(reference), load_double(tolerance), &deviationOut);
        *passed = verdict == 0;
        store_double(deviation, deviationOut);
        measured += measuredStride;
        reference += referenceStride;
        tolerance += toleranceStride;
        passed += passedStride;
        deviation += deviationStride;
    }
}

void tovrak3MathLoops_checkPercent(Tovrak3MathCheckProc check, ptrdiff_t count, const char *normValue,
                                   ptrdiff_t normValueStride, const char *reference, ptrdiff_t referenceStride,
                                   const char *measured, ptrdiff_t measuredStride, const char *tolerance,
                                   ptrdiff_t toleranceStride, unsigned char *passed, ptrdiff_t passedStride,
                                   char *toleranceText, ptrdiff_t toleranceTextStride, char *deviationText,
                                   ptrdiff_t deviationTextStride) {
    for (ptrdiff_t i = 0; i < count; ++i) {
        /* The library writes a text and its zero byte and nothing else, into
         * the row itself (a row is the library's text buffer size): a row
         * cleared first ends in zero bytes, as numpy's byte strings do. */
        memset(toleranceText, 0, TOVRAK3_MATH_LOOPS_TEXT_WIDTH);
        memset(deviationText, 0, TOVRAK3_MATH_LOOPS_TEXT_WIDTH);
        const int32_t verdict = check(load_double(normValue), load_double(reference), load_double(measured),
                                      load_double(tolerance), toleranceText, deviationText);
        *passed = verdict == 0;
        normValue += normValueStride;
        reference += referenceStride;
        measured += measuredStride;
        tolerance += toleranceStride;
        passed += passedStride;
        toleranceText += toleranceTextStride;
        deviationText += deviationTextStride;
    }
}
