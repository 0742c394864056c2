/*
 * Turns the --delimiter and --decimal-comma options into the Dialect a command reads and writes
 * with. add_to registers both on a CommandLine, which fills the fields as it parses. dialect() is
 * called after parsing to check the fields and build the result, and it throws Failure when a
 * delimiter cannot work.
 */
#include "dialect_options.h"

#include <cstring>

#include "failure.h"

namespace tovrak3_cli {

void DialectOptions::add_to(CommandLine& command_line) {
    command_line.text(nullptr, "--delimiter", "CHAR", &delimiter, &delimiter_given,
                      "the character between fields: one character, or tab (default , or ; with --decimal-comma)");
    command_line.flag(nullptr, "--decimal-comma", &decimal_comma,
                      "numbers with a decimal comma (1,5), read and written");
    command_line.decimal_comma_flag(&decimal_comma);
}

Dialect DialectOptions::dialect() const {
    Dialect dialect;
    dialect.decimal_mark = decimal_comma ? ',' : '.';
    if (!delimiter_given) {
        dialect.delimiter = decimal_comma ? ';' : ',';
        return dialect;
    }
    // Tab is accepted in three spellings: the word, the two-character escape typed in a shell, and
    // a real tab character.
    if (delimiter == "tab" || delimiter == "\\t" || delimiter == "\t") {
        dialect.delimiter = '\t';
        return dialect;
    }
    // A lone byte of 0x80 or more is refused too, since in UTF-8 it cannot be a whole character by
    // itself.
    if (delimiter.size() != 1 || static_cast<unsigned char>(delimiter[0]) >= 0x80) {
        throw Failure("argument --delimiter: " + quoted(delimiter) + " is not one character or tab");
    }
    char character = delimiter[0];
    // Nothing that belongs to a number or to a quoted field.
    if (std::strchr("0123456789+-.eE\"\r\n", character) != nullptr) {
        throw Failure("argument --delimiter: " + quoted(delimiter) + " cannot separate fields of numbers");
    }
    // A comma cannot both separate fields and mark decimals. Without --delimiter the default is
    // ';', so this case comes up only when ',' is given explicitly.
    if (character == ',' && decimal_comma) {
        throw Failure("argument --decimal-comma: not allowed with the delimiter ','");
    }
    dialect.delimiter = character;
    return dialect;
}

}  // namespace tovrak3_cli
