#include "number_text.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <system_error>

// fast_float multiplies or divides two exact binary64 values on its fast
// path: in the x87's wider format that result would be rounded twice.
#if (defined(__i386__) || defined(_M_IX86)) && FLT_EVAL_METHOD != 0
#error "32-bit x86 builds take binary64 arithmetic from SSE2 (-msse2 -mfpmath=sse)"
#endif

namespace tovrak3_cli {

bool parse_number(std::string_view text, char decimal_mark, double& value) {
    // fast_float reads the grammar but for a leading "+" (it takes "-" only,
    // as std::from_chars does), and beyond it only the infinities and NaNs,
    // which are no numbers here either.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return false;
        }
    }
    if (text.empty()) {
        return false;
    }
    const char* last = text.data() + text.size();
    double converted = 0.0;
    fast_float::parse_options options{fast_float::chars_format::general, decimal_mark};
    fast_float::from_chars_result result = fast_float::from_chars_advanced(text.data(), last, converted, options);
    // A value too large for binary64 comes back as an infinity; one too small
    // comes back rounded to a subnormal or zero, which is the value.
    if (result.ptr != last || !std::isfinite(converted)) {
        return false;
    }
    value = converted;
    return true;
}

std::size_t format_number(double value, char decimal_mark, char* out) {
    char* next = out;
    if (std::isnan(value)) {
        return static_cast<std::size_t>(std::copy_n("nan", 3, next) - out);
    }
    if (std::signbit(value)) {
        *next++ = '-';
        value = -value;
    }
    if (std::isinf(value)) {
        return static_cast<std::size_t>(std::copy_n("inf", 3, next) - out);
    }
    // The shortest digits that read back to the value, as d[.ddd]e±xx: the
    // first digit, the others up to the "e", the exponent of two digits or three.
    char scientific[number_text_capacity];
    const char* end =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
    const char* other = scientific + (scientific[1] == '.' ? 2 : 1);
    // The exponent has two digits or three: no need to search for the "e".
    const char* e = end[-4] == 'e' ? end - 4 : end - 5;
    int exponent = 0;
    for (const char* digit = e + 2; digit < end; ++digit) {
        exponent = exponent * 10 + (*digit - '0');
    }
    // Fixed notation for exponents from -4 to 15, as repr() has it.
    if (e[1] == '-' && exponent <= 4) {
        *next++ = '0';
        *next++ = decimal_mark;
        for (int zero = 1; zero < exponent; ++zero) {
            *next++ = '0';
        }
        *next++ = scientific[0];
        next = std::copy(other, e, next);
    } else if (e[1] == '+' && exponent < 16) {
        *next++ = scientific[0];
        for (int place = 0; place < exponent; ++place) {
            *next++ = other < e ? *other++ : '0';
        }
        *next++ = decimal_mark;
        if (other == e) {
            *next++ = '0';
        }
        while (other < e) {
            *next++ = *other++;
        }
    } else {
        *next++ = scientific[0];
        if (other < e) {
            *next++ = decimal_mark;
            while (other < e) {
                *next++ = *other++;
            }
        }
        while (e < end) {
            *next++ = *e++;
        }
    }
    return static_cast<std::size_t>(next - out);
}

std::size_t format_number(float value, char decimal_mark, char* out) {
    return format_number(static_cast<double>(value), decimal_mark, out);
}

}  // namespace tovrak3_cli
