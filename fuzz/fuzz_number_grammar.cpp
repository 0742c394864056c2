// The number grammar of measurement files and options against references:
// a text is a number exactly when it matches the grammar (written out here
// character by character) and strtod, in the C locale, gives a finite value
// for it; the value is strtod's and fast_float's. read_number agrees with
// parse_number, and format_number's text reads back to the same bits.
#include <fast_float/fast_float.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "number_field.h"
#include "number_text.h"

namespace {

bool is_digit(char character) { return character >= '0' && character <= '9'; }

// [+-]? (digits (mark digits?)? | mark digits) ([eE] [+-]? digits)?
bool matches_grammar(const std::string& text, char mark) {
    std::size_t at = 0;
    auto digits = [&] {
        std::size_t start = at;
        while (at < text.size() && is_digit(text[at])) {
            ++at;
        }
        return at - start;
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    std::size_t whole = digits();
    std::size_t fraction = 0;
    if (at < text.size() && text[at] == mark) {
        ++at;
        fraction = digits();
    }
    if (whole + fraction == 0) {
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

bool same_bits(double first, double second) { return std::memcmp(&first, &second, sizeof first) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool c_locale = std::setlocale(LC_ALL, "C") != nullptr;
    (void)c_locale;
    FuzzInput input(data, size);
    const char mark = (input.take<uint8_t>() & 1) != 0 ? ',' : '.';
    std::string text(reinterpret_cast<const char*>(input.rest()), input.restSize());
    double parsed = 0.25;
    const bool accepted = tovrak3_cli::parse_number(text, mark, parsed);
    double read = 0.5;
    const char* problem = tovrak3_cli::read_number(text, mark, read);
    if (accepted != (problem == nullptr) || (accepted && !same_bits(parsed, read))) {
        std::abort();
    }
    bool expected = false;
    double reference = 0;
    if (matches_grammar(text, mark)) {
        std::string with_point = text;
        for (char& character : with_point) {
            character = character == mark ? '.' : character;
        }
        errno = 0;
        char* end = nullptr;
        reference = std::strtod(with_point.c_str(), &end);
        expected = end == with_point.c_str() + with_point.size() && std::isfinite(reference);
        double fast = 0;
        const char* first = with_point.c_str() + (with_point[0] == '+' ? 1 : 0);
        auto result = fast_float::from_chars(first, with_point.c_str() + with_point.size(), fast);
        if (expected && (result.ptr != with_point.c_str() + with_point.size() || !same_bits(fast, reference))) {
            std::abort();
        }
    }
    if (accepted != expected || (accepted && !same_bits(parsed, reference))) {
        std::abort();
    }
    if (accepted) {
        char written[tovrak3_cli::number_text_capacity];
        std::size_t length = tovrak3_cli::format_number(parsed, mark, written);
        double again = 0;
        if (!tovrak3_cli::parse_number(std::string_view(written, length), mark, again) || !same_bits(again, parsed)) {
            std::abort();
        }
    }
    return 0;
}
