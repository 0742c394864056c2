// Runs one case of the shared table through a library's four exports, given
// as function pointers: the exports linked in (the table's own check) or
// looked up in any loaded file (the command line's qualify). The result is
// the case's line as that library would write it, so comparing the two lines
// compares every bit and byte.
#ifndef TOVRAK3_MATH_CASE_RUNNER_H
#define TOVRAK3_MATH_CASE_RUNNER_H

#include <cstdint>
#include <string>

#include "case_table.h"
#include "exact_bits.h"
#include "guarded_text.h"

namespace case_runner {

struct Exports {
    void (*translateResults)(double, const uint16_t*, double*, int32_t);
    void (*translateResultsFloat)(float, const uint16_t*, float*, int32_t);
    int32_t (*povCheckValueAbs)(double, double, double, double*);
    int32_t (*povCheckValueProc)(double, double, double, double, char*, char*);
};

// What the library gives for `c`, in the table's line form.
inline case_table::Case run(const Exports& exports, const case_table::Case& c) {
    using case_table::Kind;
    using exact_bits::bitsOf;
    using exact_bits::doubleFromBits;
    using exact_bits::floatFromBits;
    case_table::Case got = c;
    switch (c.kind) {
        case Kind::translate: {
            double result = 0;
            exports.translateResults(doubleFromBits(c.input[0]), &c.code, &result, 1);
            got.result = bitsOf(result);
            break;
        }
        case Kind::translateFloat: {
            float result = 0;
            exports.translateResultsFloat(floatFromBits(static_cast<uint32_t>(c.input[0])), &c.code, &result, 1);
            got.result = bitsOf(result);
            break;
        }
        case Kind::abs: {
            double deviation = 0;
            got.verdict = exports.povCheckValueAbs(doubleFromBits(c.input[0]), doubleFromBits(c.input[1]),
                                                   doubleFromBits(c.input[2]), &deviation);
            got.result = bitsOf(deviation);
            // The verdict must not depend on whether the deviation is wanted.
            if (exports.povCheckValueAbs(doubleFromBits(c.input[0]), doubleFromBits(c.input[1]),
                                         doubleFromBits(c.input[2]), nullptr) != got.verdict) {
                got.verdict = -1;
            }
            break;
        }
        case Kind::proc: {
            // The smallest buffers a caller may pass: 10 bytes between guards.
            GuardedText toleranceText;
            GuardedText deviationText;
            got.verdict = exports.povCheckValueProc(doubleFromBits(c.input[0]), doubleFromBits(c.input[1]),
                                                    doubleFromBits(c.input[2]), doubleFromBits(c.input[3]),
                                                    toleranceText.text(), deviationText.text());
            got.toleranceText = toleranceText.guardsIntact() ? toleranceText.str() : "<written past 10 bytes>";
            got.deviationText = deviationText.guardsIntact() ? deviationText.str() : "<written past 10 bytes>";
            break;
        }
    }
    return got;
}

}  // namespace case_runner

#endif
