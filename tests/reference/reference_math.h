// The straightforward implementation of the four operations, step by step
// with the C library's sprintf, sscanf, atoi and pow. It is the oracle the
// library's own code is proven against, and is built into tests and
// benchmarks only. Exact only where the C library's conversions and pow are
// (glibc).
#ifndef TOVRAK3_MATH_REFERENCE_MATH_H
#define TOVRAK3_MATH_REFERENCE_MATH_H

#include <cstdint>

namespace reference {

void translateResults(double fullScale, const uint16_t* codes, double* results, int32_t count);
void translateResultsFloat(float fullScale, const uint16_t* codes, float* results, int32_t count);
int32_t povCheckValueAbs(double measured, double reference, double tolerance, double* deviationOut);
int32_t povCheckValueProc(double normValue, double reference, double measured, double tolerance,
                          char* toleranceText, char* deviationText);

// The numeric stage's results, for tests that look behind the texts.
struct ProcDetails {
    int32_t mantissa;
    int32_t toleranceClass;
    bool overflow;
    int32_t countBefore;  // the count the verdict rests on
    bool negative;
    int32_t countAfter;
    int32_t deviationClass;
    int32_t verdict;
};
ProcDetails povCheckValueProcDetails(double normValue, double reference, double measured, double tolerance);

}  // namespace reference

#endif
