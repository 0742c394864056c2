// Values as their exact bit patterns, the way the case table writes them.
#ifndef TOVRAK3_MATH_EXACT_BITS_H
#define TOVRAK3_MATH_EXACT_BITS_H

#include <cstdint>
#include <cstring>

namespace exact_bits {

inline uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double doubleFromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline float floatFromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace exact_bits

#endif
