// Powers of ten for the decimal core's own steps; powerOfTen, the one the
// checks use, is declared in decimal.h.
#ifndef TOVRAK3_MATH_POWERS_OF_TEN_H
#define TOVRAK3_MATH_POWERS_OF_TEN_H

#include <cstdint>

namespace tovrak3 {

// value * 10^exponent with the rounded powers of powerOfTen, good to a few units in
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
