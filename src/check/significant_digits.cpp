#include "significant_digits.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tovrak3 {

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
    double normalised = value;
    std::from_chars(text, written.ptr, normalised, std::chars_format::scientific);
    return normalised;
}

}  // namespace tovrak3
