#include "number_text.h"

#include <fast_float/fast_float.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

// fast_float multiplies or divides two exact binary64 values on its fast
// path: in the x87's wider format that result would be rounded twice.
#if (defined(__i386__) || defined(_M_IX86)) && FLT_EVAL_METHOD != 0
#error "32-bit x86 builds take binary64 arithmetic from SSE2 (-msse2 -mfpmath=sse)"
#endif

namespace tovrak3_cli {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of digits at `text[at]`.
std::size_t digits_at(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && is_digit(text[end])) {
        ++end;
    }
    return end - at;
}

// Whether `text` is a number by the grammar alone.
bool is_number_text(std::string_view text, char decimal_mark) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    std::size_t digits = digits_at(text, at);
    at += digits;
    if (at < text.size() && text[at] == decimal_mark) {
        ++at;
        std::size_t fraction = digits_at(text, at);
        at += fraction;
        digits += fraction;
    }
    if (digits == 0) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        std::size_t exponent = digits_at(text, at);
        if (exponent == 0) {
            return false;
        }
        at += exponent;
    }
    return at == text.size();
}

}  // namespace

bool parse_number(std::string_view text, char decimal_mark, double& value) {
    if (!is_number_text(text, decimal_mark)) {
        return false;
    }
    // fast_float takes a leading "-" only, as std::from_chars does.
    if (text.front() == '+') {
        text.remove_prefix(1);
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
        std::memcpy(next, "nan", 3);
        return 3;
    }
    if (std::signbit(value)) {
        *next++ = '-';
        value = -value;
    }
    if (std::isinf(value)) {
        std::memcpy(next, "inf", 3);
        return static_cast<std::size_t>(next - out) + 3;
    }
    // The shortest digits that read back to the value, as d.ddde±x.
    char scientific[number_text_capacity];
    std::to_chars_result result =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
    const char* end = result.ptr;
    const char* e = static_cast<const char*>(std::memchr(scientific, 'e', static_cast<std::size_t>(end - scientific)));
    char digits[number_text_capacity];
    int count = 0;
    for (const char* c = scientific; c < e; ++c) {
        if (*c != '.') {
            digits[count++] = *c;
        }
    }
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
    // Fixed notation for exponents from -4 to 15, as repr() has it.
    if (exponent >= -4 && exponent < 16) {
        if (exponent < 0) {
            *next++ = '0';
            *next++ = decimal_mark;
            for (int zero = -1; zero > exponent; --zero) {
                *next++ = '0';
            }
            std::memcpy(next, digits, static_cast<std::size_t>(count));
            next += count;
        } else if (exponent + 1 >= count) {
            std::memcpy(next, digits, static_cast<std::size_t>(count));
            next += count;
            for (int zero = count; zero <= exponent; ++zero) {
                *next++ = '0';
            }
            *next++ = decimal_mark;
            *next++ = '0';
        } else {
            std::memcpy(next, digits, static_cast<std::size_t>(exponent + 1));
            next += exponent + 1;
            *next++ = decimal_mark;
            std::memcpy(next, digits + exponent + 1, static_cast<std::size_t>(count - exponent - 1));
            next += count - exponent - 1;
        }
        return static_cast<std::size_t>(next - out);
    }
    *next++ = digits[0];
    if (count > 1) {
        *next++ = decimal_mark;
        std::memcpy(next, digits + 1, static_cast<std::size_t>(count - 1));
        next += count - 1;
    }
    *next++ = 'e';
    *next++ = exponent < 0 ? '-' : '+';
    int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) {
        *next++ = '0';
    }
    next = std::to_chars(next, next + 3, magnitude).ptr;
    return static_cast<std::size_t>(next - out);
}

std::size_t format_number(float value, char decimal_mark, char* out) {
    return format_number(static_cast<double>(value), decimal_mark, out);
}

}  // namespace tovrak3_cli
