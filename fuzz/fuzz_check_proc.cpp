// The percent check on arbitrary arguments, texts in 10-byte buffers between
// guard bytes, compared byte for byte with the reference.
#include <cstdlib>
#include <cstring>

#include "fuzz_input.h"
#include "reference_math.h"
#include "test_support.h"
#include "tovrak3_math.h"

using testing_support::GuardedText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const double normValue = input.take<double>();
    const double referenceValue = input.take<double>();
    const double measured = input.take<double>();
    const double tolerance = input.take<double>();
    // The library writes its texts into these; the checks at 571 then look for bytes written
    // outside the text.
    GuardedText toleranceText;
    GuardedText deviationText;
    // The reference writes into plain 32-byte buffers, so only the library's output is confined to
    // GuardedText.
    char expectedTolerance[32];
    char expectedDeviation[32];
    const int32_t verdict = tovrak3Math_povCheckValueProc(normValue, referenceValue, measured, tolerance,
                                                          toleranceText.text(), deviationText.text());
    const int32_t expected = reference::povCheckValueProc(normValue, referenceValue, measured, tolerance,
                                                          expectedTolerance, expectedDeviation);
    // Each str() is compared with the reference's NUL-terminated text, so the library's texts must
    // match it exactly, not just as a prefix.
    const bool same =
        verdict == expected && toleranceText.str() == expectedTolerance && deviationText.str() == expectedDeviation;
    const bool inBounds = toleranceText.guardsIntact() && deviationText.guardsIntact() &&
                          toleranceText.untouchedAfterText() && deviationText.untouchedAfterText();
    // Null text pointers must not change the verdict.
    const bool sameWithoutTexts =
        tovrak3Math_povCheckValueProc(normValue, referenceValue, measured, tolerance, nullptr, nullptr) == expected;
    // Any one of the three conditions failing aborts.
    if (!same || !inBounds || !sameWithoutTexts) {
        std::abort();
    }
    return 0;
}
