// The caller's floating-point environment across calls: the library neither
// reads nor sets modes, so a rounding mode or exception flags the calling
// thread has set are still there after every export has run. Results under
// non-default modes are not checked here; only the modes and flags.
#include <cfenv>
#include <cstdint>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include <gtest/gtest.h>

#include "tovrak3_math.h"

namespace {

// Calls every export with arguments that raise each exception inside the
// library (inexact, division by zero in the percent check, invalid from NaN
// and infinity, overflow, underflow in the translation).
void callEveryExport() {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    const uint16_t codes[] = {0x0000, 0x0001, 0x2000, 0x3FFF, 0xFFFF};
    double results[5];
    float floatResults[5];
    tovrak3Math_translateResults(1e308, codes, results, 5);
    tovrak3Math_translateResults(std::numeric_limits<double>::denorm_min(), codes, results, 5);
    tovrak3Math_translateResultsFloat(3e38f, codes, floatResults, 5);
    tovrak3Math_translateResultsFloat(std::numeric_limits<float>::denorm_min(), codes, floatResults, 5);
    double deviation = 0;
    tovrak3Math_povCheckValueAbs(1.2345675, 1.2345665, 1e-6, &deviation);
    tovrak3Math_povCheckValueAbs(kNaN, kInf, -kInf, &deviation);
    tovrak3Math_povCheckValueAbs(1e308, -1e308, 0.1, nullptr);
    char toleranceText[10];
    char deviationText[10];
    tovrak3Math_povCheckValueProc(100, 50, 48, 1.5, toleranceText, deviationText);
    tovrak3Math_povCheckValueProc(0, 1, 2, 0.1249, toleranceText, deviationText);
    tovrak3Math_povCheckValueProc(0, 1, 1, kNaN, nullptr, deviationText);
    tovrak3Math_povCheckValueProc(100, 0, 1e-300, 1e-300, toleranceText, nullptr);
    tovrak3Math_povCheckValueProc(1e-300, -1e308, 1e308, kInf, nullptr, nullptr);
}

struct NamedMode {
    int mode;
    const char* name;
};

class FloatEnvironment : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(std::fegetenv(&callersEnvironment_), 0); }
    // The test's own changes go, whatever it left behind.
    void TearDown() override { std::fesetenv(&callersEnvironment_); }

private:
    std::fenv_t callersEnvironment_;
};

TEST_F(FloatEnvironment, RoundingModeSurvivesEveryExport) {
    const NamedMode modes[] = {
        {FE_UPWARD, "upward"}, {FE_DOWNWARD, "downward"}, {FE_TOWARDZERO, "toward zero"}, {FE_TONEAREST, "to nearest"}};
    for (const NamedMode& m : modes) {
        SCOPED_TRACE(m.name);
        ASSERT_EQ(std::fesetround(m.mode), 0);
        if (std::fegetround() != m.mode) {
            GTEST_SKIP() << "this machine (or emulator) does not hold the rounding mode " << m.name;
        }
        callEveryExport();
        EXPECT_EQ(std::fegetround(), m.mode);
    }
}

// Flags the caller raised stay raised: the library clears none. (It may
// raise more: IEEE arithmetic sets inexact and the others as it goes.)
TEST_F(FloatEnvironment, ExceptionFlagsSurviveEveryExport) {
    const NamedMode flags[] = {{FE_INEXACT, "inexact"},   {FE_DIVBYZERO, "division by zero"}, {FE_INVALID, "invalid"},
                               {FE_OVERFLOW, "overflow"}, {FE_UNDERFLOW, "underflow"},        {FE_ALL_EXCEPT, "all"}};
    for (const NamedMode& f : flags) {
        SCOPED_TRACE(f.name);
        std::feclearexcept(FE_ALL_EXCEPT);
        ASSERT_EQ(std::feraiseexcept(f.mode), 0);
        if (std::fetestexcept(f.mode) != f.mode) {
            GTEST_SKIP() << "this machine (or emulator) does not hold the exception flags";
        }
        callEveryExport();
        EXPECT_EQ(std::fetestexcept(f.mode), f.mode);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The whole SSE control and status register: rounding, flush-to-zero,
// denormals-are-zero and the exception masks stay as the caller set them,
// and the sticky flags the caller raised stay raised.
TEST_F(FloatEnvironment, SseControlRegisterSurvivesEveryExport) {
    constexpr unsigned kFlags = 0x003F;
    constexpr unsigned kDenormalsAreZero = 0x0040;
    constexpr unsigned kFlushToZero = 0x8000;
    constexpr unsigned kRoundUpward = 0x4000;
    constexpr unsigned kRoundTowardZero = 0x6000;
    constexpr unsigned kAllMasks = 0x1F80;
    const unsigned settings[] = {
        kAllMasks | kRoundUpward | kFlags, kAllMasks | kRoundTowardZero | kFlushToZero | kDenormalsAreZero,
        kAllMasks | kFlushToZero | 0x0005,  // invalid and division by zero raised
    };
    for (unsigned setting : settings) {
        SCOPED_TRACE(testing::Message() << "MXCSR " << std::hex << setting);
        _mm_setcsr(setting);
        if (_mm_getcsr() != setting) {
            GTEST_SKIP() << "this machine (or emulator) does not hold MXCSR as set";
        }
        callEveryExport();
        const unsigned after = _mm_getcsr();
        EXPECT_EQ(after & ~kFlags, setting & ~kFlags);
        EXPECT_EQ(after & setting & kFlags, setting & kFlags);
    }
}
#endif

}  // namespace
