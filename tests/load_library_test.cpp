// A host's view of the library file: loaded through the platform loader by
// file name, each function looked up by its plain name, nothing else found.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "tovrak3_math.h"

namespace {

// Each test gets its own handle: SetUp loads the library file by the name the build supplies, and
// TearDown closes it.
class LoadedLibrary : public testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves every undefined symbol during dlopen, so an unresolvable dependency
        // fails here and not at a first call. RTLD_LOCAL keeps the file's symbols out of the
        // global scope.
        handle_ = dlopen(TOVRAK3_MATH_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    void TearDown() override {
        if (handle_ != nullptr) {
            dlclose(handle_);
        }
    }
    template <typename Function>
    Function* find(const char* name) {
        // Casts dlsym's address to the pointer type of the header's declaration, so every call
        // goes through the declared signature. A name the file does not export gives nullptr,
        // which the tests assert on before calling.
        return reinterpret_cast<Function*>(dlsym(handle_, name));
    }

    void* handle_ = nullptr;
};

TEST_F(LoadedLibrary, FindsEachFunctionByItsPlainName) {
    auto* translate = find<decltype(tovrak3Math_translateResults)>("tovrak3Math_translateResults");
    auto* translateFloat = find<decltype(tovrak3Math_translateResultsFloat)>("tovrak3Math_translateResultsFloat");
    auto* checkAbs = find<decltype(tovrak3Math_povCheckValueAbs)>("tovrak3Math_povCheckValueAbs");
    auto* checkProc = find<decltype(tovrak3Math_povCheckValueProc)>("tovrak3Math_povCheckValueProc");
    ASSERT_NE(translate, nullptr);
    ASSERT_NE(translateFloat, nullptr);
    ASSERT_NE(checkAbs, nullptr);
    ASSERT_NE(checkProc, nullptr);

    // The percent check as the very first call of a fresh load.
    char toleranceText[10];
    char deviationText[10];
    EXPECT_EQ(checkProc(100, 50, 48, 1.5, toleranceText, deviationText), 1);
    EXPECT_STREQ(toleranceText, "   1.5");
    EXPECT_STREQ(deviationText, "  -2.0");

    const uint16_t codes[2] = {0x0000, 0x3FFF};
    double results[2];
    float resultsFloat[2];
    translate(10.0, codes, results, 2);
    translateFloat(10.0f, codes, resultsFloat, 2);
    // Code 0x3FFF is 16383, and 16383 × 2^-13 − 1 is 0.9998779296875, so times 10 gives
    // 9.998779296875 exactly. Code 0 gives −1 × 10 = −10.
    EXPECT_EQ(results[1], 9.998779296875);
    EXPECT_EQ(resultsFloat[0], -10.0f);
    double deviation = 0;
    // The expected deviation is the binary64 difference 1.1 − 1.0, which is 0.10000000000000009
    // and not 0.1.
    EXPECT_EQ(checkAbs(1.1, 1.0, 0.1, &deviation), 0);
    EXPECT_EQ(deviation, 0.10000000000000009);
}

TEST_F(LoadedLibrary, FindsNothingElse) {
    // Internal names in plain and mangled form, a differently cased spelling of an export, a
    // decorated spelling and a loader symbol: dlsym on the handle must resolve none of them.
    const char* hidden[] = {
        "identificationText",
        "_ZN7tovrak318identificationTextE",
        "_ZN7tovrak318roundToSevenDigitsEd",
        "_ZN7tovrak310powerOfTenEi",
        "tovrak3Math_povcheckvalueabs",
        "tovrak3Math_translateResults@@",
        "_init",
    };
    for (const char* name : hidden) {
        EXPECT_EQ(dlsym(handle_, name), nullptr) << name;
    }
}

}  // namespace
