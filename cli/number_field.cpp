#include "number_field.h"

#include "number_text.h"

namespace tovrak3_cli {
namespace {

// The number grammar alone, without the value's range: it tells a text that
// is no number from one too large for binary64, once parse_number has
// refused it.
bool has_number_form(std::string_view text, char decimal_mark) {
    std::size_t at = 0;
    auto digits = [&] {
        std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        return at - start;
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    std::size_t mantissa = digits();
    if (at < text.size() && text[at] == decimal_mark) {
        ++at;
        mantissa += digits();
    }
    if (mantissa == 0) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return at == text.size();
}

}  // namespace

const char* read_number(std::string_view text, char decimal_mark, double& value) {
    if (parse_number(text, decimal_mark, value)) {
        return nullptr;
    }
    return has_number_form(text, decimal_mark) ? kOutOfRange : kNotANumber;
}

}  // namespace tovrak3_cli
