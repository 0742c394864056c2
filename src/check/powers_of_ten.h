#ifndef TOVRAK3_MATH_POWERS_OF_TEN_H
#define TOVRAK3_MATH_POWERS_OF_TEN_H

#include <cstdint>

namespace tovrak3 {

// 10^exponent exactly as glibc's pow(10.0, exponent) gives it, for every
// exponent from -307 up (infinity above 308). The percent check's scale
// exponents, 1 minus a rendered exponent, all lie in that range.
double powerOfTen(int32_t exponent);

// value * 10^exponent with the rounded powers above, good to a few units in
// the last place, for exponents from -330 to 330: those beyond the table take
// two steps.
double timesRoundedPowerOfTen(double value, int32_t exponent);

// 10^exponent as high + low: high the binary64 nearest to it, low the one
// nearest to the rest; together good to about 2^-106. For exponents from
// -290 to 302, null outside them.
struct PowerOfTenPair {
    double high;
    double low;
};
const PowerOfTenPair* powerOfTenPair(int32_t exponent);

}  // namespace tovrak3

#endif
