// tovrak3Math_translateResultsFloat on an arbitrary full scale and code words, with a marker
// after the block that must stay untouched; bit patterns compared.
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include "reference_math.h"
#include "test_support.h"
#include "tovrak3_math.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const float fullScale = input.take<float>();
    const int32_t count = static_cast<int32_t>(input.restSize() / 2);
    // Exactly count words, so that the sanitizer sees any read past them.
    std::vector<uint16_t> codes(static_cast<size_t>(count));
    for (uint16_t& code : codes) {
        code = input.take<uint16_t>();
    }
    const float marker = static_cast<float>(-7.25);
    std::vector<float> results(static_cast<size_t>(count) + 1, marker);
    std::vector<float> expected(static_cast<size_t>(count) + 1, marker);
    tovrak3Math_translateResultsFloat(fullScale, codes.data(), results.data(), count);
    reference::translateResultsFloat(fullScale, codes.data(), expected.data(), count);
    for (size_t i = 0; i < results.size(); ++i) {
        if (testing_support::bitsOf(results[i]) != testing_support::bitsOf(expected[i])) {
            std::abort();
        }
    }
    return 0;
}
