// Decimal numbers as the command line reads and writes them.
//
// A number is an optional sign, digits with an optional fraction (either side
// of the decimal mark may be empty, not both) and an optional exponent, in
// ASCII, and its value lies within binary64's range. Nothing else is one: no
// NaN or infinity, no blanks around it, no underscores, no hexadecimal, no
// digits of other scripts. The value is the text rounded correctly to the
// nearest binary64 (ties to even), as Python's float() rounds it.
//
// Numbers are written as Python's repr() writes a float: the shortest text
// that reads back to the same bits, in fixed notation from 0.0001 up to below
// 1e16 (always with a fraction: 1.0), otherwise with an exponent of at least
// two digits (1e-05, 1.5e+300); -0.0, inf, -inf and nan as repr() has them.
#ifndef TOVRAK3_CLI_NUMBER_TEXT_H
#define TOVRAK3_CLI_NUMBER_TEXT_H

#include <cstddef>
#include <string_view>

namespace tovrak3_cli {

// The longest text format_number writes, with room to spare.
constexpr std::size_t number_text_capacity = 32;

// The binary64 value of `text` into `value`, true when `text` is a number
// with `decimal_mark` ('.', or ',' for decimal commas) as its mark; false,
// with `value` unchanged, for any other text and for a number beyond
// binary64's range. Never allocates.
bool parse_number(std::string_view text, char decimal_mark, double& value);

// The text of `value` into `out` (number_text_capacity characters at least),
// with `decimal_mark` in place of the point; returns its length, no zero
// written. A binary32 value is written as its exact binary64 value is, as the
// binary32 results of a capture always were (0.10000000149011612).
std::size_t format_number(double value, char decimal_mark, char* out);
std::size_t format_number(float value, char decimal_mark, char* out);

}  // namespace tovrak3_cli

#endif
