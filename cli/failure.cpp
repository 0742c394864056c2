/*
 * Builds the quoted form of a text for Failure messages. It escapes byte by byte, so the message
 * stays on one line and every control character is shown visibly.
 */
#include "failure.h"

namespace tovrak3_cli {

std::string quoted(std::string_view text) {
    // Single quotes unless the text holds one and no double quote.
    char quote = text.find('\'') != std::string_view::npos && text.find('"') == std::string_view::npos ? '"' : '\'';
    std::string result(1, quote);
    static const char hex[] = "0123456789abcdef";
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto byte = static_cast<unsigned char>(text[at]);
        if (byte == '\\' || byte == static_cast<unsigned char>(quote)) {
            result += '\\';
            result += static_cast<char>(byte);
        } else if (byte == '\n') {
            result += "\\n";
        } else if (byte == '\r') {
            result += "\\r";
        } else if (byte == '\t') {
            result += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Other controls become two lowercase hex digits; for example, byte 0x1B gives \x1b.
            result += "\\x";
            result += hex[byte >> 4];
            result += hex[byte & 0xF];
        } else if (byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) < 0xA0) {
            // U+0080 to U+009F, the C1 controls.
            auto code = static_cast<unsigned char>(text[++at]);
            // Only the second byte is shown, so U+0085 (bytes C2 85) appears as \x85. The ++at
            // above has already stepped past it, so the loop does not print it again.
            result += "\\x";
            result += hex[code >> 4];
            result += hex[code & 0xF];
        } else {
            result += static_cast<char>(byte);
        }
    }
    result += quote;
    return result;
}

}  // namespace tovrak3_cli
