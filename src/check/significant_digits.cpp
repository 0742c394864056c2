#include "significant_digits.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "powers_of_ten.h"

namespace tovrak3 {

namespace {

// 10^22 is the largest power of ten that binary64 holds exactly.
constexpr int kLargestExactPower = 22;

// Reads the "%.6e" rendering "[-]d.dddddde[+-]xx" back to the nearest
// binary64. Seven digits times an exact power of ten (or divided by one) is
// a single correctly rounded operation in our SSE2 arithmetic. The C++
// library's own from_chars may do that same step on the x87 (32-bit mingw),
// where it rounds twice at the default 64-bit precision and lands one unit
// off; so it is left only the cases it handles with integer arithmetic.
double readSevenDigits(const char* first, const char* last) {
    const char* p = first;
    const bool negative = *p == '-';
    if (negative) {
        ++p;
    }
    int32_t digits = *p++ - '0';
    ++p;  // the decimal point
    for (int i = 0; i < 6; ++i) {
        digits = digits * 10 + (*p++ - '0');
    }
    ++p;  // the letter e
    const bool negativeExponent = *p++ == '-';
    int32_t exponent = 0;
    while (p != last) {
        exponent = exponent * 10 + (*p++ - '0');
    }
    const int32_t scale = (negativeExponent ? -exponent : exponent) - 6;
    if (scale < -kLargestExactPower || scale > kLargestExactPower) {
        double read = 0.0;
        std::from_chars(first, last, read, std::chars_format::scientific);
        return read;
    }
    const double magnitude = scale >= 0 ? static_cast<double>(digits) * powerOfTen(scale)
                                        : static_cast<double>(digits) / powerOfTen(-scale);
    return negative ? -magnitude : magnitude;
}

}  // namespace

double roundToSevenDigits(double value) {
    if (std::isnan(value)) {
        return std::copysign(std::numeric_limits<double>::quiet_NaN(), value);
    }
    if (std::isinf(value)) {
        return value;
    }
    // "-d.dddddde-308" is 14 characters; three exponent digits at most.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 6);
    return readSevenDigits(text, written.ptr);
}

}  // namespace tovrak3
