// The command line's number conversions, one request a line on stdin, one
// answer a line on stdout, for a comparison with Python's float() and repr().
//
//   p<mark><text>    the bits of the number as 16 hex digits, or "-" when the text is none
//   d<mark><16 hex>  the text of the binary64 value with these bits
//   f<mark><8 hex>   the text of the binary32 value with these bits
//
// The first line of the output names the numeric environment the program
// was built for, so a log from any platform shows what it ran under.
#include <cfloat>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "number_text.h"

namespace {

std::uint64_t hex_value(const std::string& text, std::size_t at) {
    return std::strtoull(text.c_str() + at, nullptr, 16);
}

}  // namespace

int main() {
#ifdef _WIN32
    // Bytes as they come: no line-end translation.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::ios::sync_with_stdio(false);
    (void)std::printf("FLT_EVAL_METHOD=%d\n", static_cast<int>(FLT_EVAL_METHOD));
    std::string line;
    std::string answers;
    char text[tovrak3_cli::number_text_capacity];
    while (std::getline(std::cin, line)) {
        if (line.size() < 2) {
            (void)std::fprintf(stderr, "number_text_probe: a request of fewer than two characters\n");
            return 2;
        }
        char mark = line[1];
        if (line[0] == 'p') {
            double value = 0.0;
            if (tovrak3_cli::parse_number(std::string_view(line).substr(2), mark, value)) {
                std::uint64_t bits = 0;
                std::memcpy(&bits, &value, sizeof bits);
                char hex[17];
                (void)std::snprintf(hex, sizeof hex, "%016" PRIx64, bits);
                answers += hex;
            } else {
                answers += '-';
            }
        } else if (line[0] == 'd') {
            std::uint64_t bits = hex_value(line, 2);
            double value = 0.0;
            std::memcpy(&value, &bits, sizeof value);
            answers.append(text, tovrak3_cli::format_number(value, mark, text));
        } else if (line[0] == 'f') {
            auto bits = static_cast<std::uint32_t>(hex_value(line, 2));
            float value = 0.0F;
            std::memcpy(&value, &bits, sizeof value);
            answers.append(text, tovrak3_cli::format_number(value, mark, text));
        } else {
            (void)std::fprintf(stderr, "number_text_probe: an unknown request %c\n", line[0]);
            return 2;
        }
        answers += '\n';
        if (answers.size() > (1U << 16)) {
            (void)std::fwrite(answers.data(), 1, answers.size(), stdout);
            answers.clear();
        }
    }
    (void)std::fwrite(answers.data(), 1, answers.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}
