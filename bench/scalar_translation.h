/*
 * Declares the plain one-sample-at-a-time translation loops that the benchmarks use as the
 * library's yardstick.
 */
#ifndef TOVRAK3_MATH_SCALAR_TRANSLATION_H
#define TOVRAK3_MATH_SCALAR_TRANSLATION_H

#include <cstdint>

void scalarTranslate(double fullScale, const uint16_t* codes, double* results, int32_t count);
void scalarTranslateFloat(float fullScale, const uint16_t* codes, float* results, int32_t count);

#endif
