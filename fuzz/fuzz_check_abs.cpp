// The absolute check on arbitrary measured, reference and tolerance values.
#include <cstdlib>

#include "fuzz_input.h"
#include "reference_math.h"
#include "test_support.h"
#include "tovrak3_math.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const double measured = input.take<double>();
    const double referenceValue = input.take<double>();
    const double tolerance = input.take<double>();
    // Different starting values mean the bit comparison below only succeeds when both functions
    // store the same deviation.
    double deviation = 1.5;
    double expectedDeviation = 2.5;
    const int32_t verdict = tovrak3Math_povCheckValueAbs(measured, referenceValue, tolerance, &deviation);
    const int32_t expected = reference::povCheckValueAbs(measured, referenceValue, tolerance, &expectedDeviation);
    // Verdicts must match and the deviations must match through bitsOf rather than ==. Calling
    // again with a null deviation pointer must give the same verdict.
    if (verdict != expected || testing_support::bitsOf(deviation) != testing_support::bitsOf(expectedDeviation) ||
        tovrak3Math_povCheckValueAbs(measured, referenceValue, tolerance, nullptr) != expected) {
        // Any mismatch aborts, so the fuzzer keeps the input as a crash.
        std::abort();
    }
    return 0;
}
