// The percent check at every boundary of the reduction to two digits,
// against the straightforward reference: verdicts and both texts.
#include "reduction_boundaries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "reference_math.h"
#include "tovrak3_math.h"

namespace {

using testing_support::ReductionBoundaryCase;

// Checks the case builder against the reference first: each case must stay clear of overflow and
// reach exactly the pre-reduction count it was built for.
TEST(ReductionBoundaries, InputsGiveTheCountsTheyAreBuiltFor) {
    // Else the cases below would test somewhere other than the boundaries.
    for (const ReductionBoundaryCase& c : testing_support::reductionBoundaryCases()) {
        SCOPED_TRACE(testing::Message() << "measured " << c.measured << ", tolerance " << c.tolerance);
        // Runs the same steps as povCheckValueProc with scratch text buffers and exposes the count
        // before reduction.
        const reference::ProcDetails details =
            reference::povCheckValueProcDetails(c.normValue, c.reference, c.measured, c.tolerance);
        ASSERT_FALSE(details.overflow);
        ASSERT_EQ(details.countBefore, c.count);
    }
}

TEST(ReductionBoundaries, EveryStepInEveryRowAndSignAsTheReference) {
    int differences = 0;
    for (const ReductionBoundaryCase& c : testing_support::reductionBoundaryCases()) {
        char wantTolerance[32];
        char wantDeviation[32];
        char gotTolerance[32];
        char gotDeviation[32];
        // The reference and the library each fill their own buffers. A case counts as different on
        // the verdict or on either text.
        const int32_t want = reference::povCheckValueProc(c.normValue, c.reference, c.measured, c.tolerance,
                                                          wantTolerance, wantDeviation);
        const int32_t got = tovrak3Math_povCheckValueProc(c.normValue, c.reference, c.measured, c.tolerance,
                                                          gotTolerance, gotDeviation);
        const bool same =
            got == want && std::string(gotTolerance) == wantTolerance && std::string(gotDeviation) == wantDeviation;
        // Only the first ten differences are written out, but every one is counted, so the final
        // expectation still reports the total.
        if (!same && ++differences <= 10) {
            ADD_FAILURE() << "povCheckValueProc(100, 0, " << c.measured << ", " << c.tolerance << "), count " << c.count
                          << ": want " << want << " \"" << wantTolerance << "\" \"" << wantDeviation << "\", got "
                          << got << " \"" << gotTolerance << "\" \"" << gotDeviation << "\"";
        }
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace
