// A number in a measurement file or an option, with the reason when it is not one.
#ifndef TOVRAK3_CLI_NUMBER_FIELD_H
#define TOVRAK3_CLI_NUMBER_FIELD_H

#include <string_view>

namespace tovrak3_cli {

constexpr const char* kNotANumber = "is not a finite decimal number";
constexpr const char* kOutOfRange = "lies beyond the range of binary64 numbers";

// Null with `value` set when `text` is a number written with `decimal_mark`;
// otherwise what is wrong with it (kNotANumber or kOutOfRange).
const char* read_number(std::string_view text, char decimal_mark, double& value);

}  // namespace tovrak3_cli

#endif
