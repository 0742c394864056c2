// Prints the numeric environment before the tests, so that a log from any
// platform shows what the results were computed under.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cstdio>

namespace {

const char* roundingModeName(int mode) {
    switch (mode) {
        case FE_TONEAREST:
            return "to nearest";
        case FE_UPWARD:
            return "upward";
        case FE_DOWNWARD:
            return "downward";
        case FE_TOWARDZERO:
            return "toward zero";
        default:
            return "unknown";
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("numeric environment: FLT_EVAL_METHOD=%d, rounding %s, compiler %s, %d-bit pointers\n",
                static_cast<int>(FLT_EVAL_METHOD), roundingModeName(std::fegetround()), __VERSION__,
                static_cast<int>(sizeof(void*) * 8));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
