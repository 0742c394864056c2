// The translation as a plain loop, one sample at a time: the yardstick the
// library's translation is measured against. Built with -O2 on its own.
#include "scalar_translation.h"

void scalarTranslate(double fullScale, const uint16_t* codes, double* results, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const int k = codes[i] & 0x3FFF;
        results[i] = fullScale * (k * 0x1p-13 - 1.0);
    }
}

void scalarTranslateFloat(float fullScale, const uint16_t* codes, float* results, int32_t count) {
    const double wideFullScale = fullScale;
    for (int32_t i = 0; i < count; ++i) {
        const int k = codes[i] & 0x3FFF;
        results[i] = static_cast<float>(wideFullScale * (k * 0x1p-13 - 1.0));
    }
}
