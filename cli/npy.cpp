#include "npy.h"

namespace tovrak3_cli {

std::string npy_header(const char* descr, std::uint64_t count) {
    std::string text =
        std::string("{'descr': '") + descr + "', 'fortran_order': False, 'shape': (" + std::to_string(count) + ",), }";
    // Magic (6), version (2), the text's length (2), the text padded with
    // blanks and ended by a line break.
    constexpr std::size_t kTextBytes = kNpyHeaderBytes - 10;
    text.resize(kTextBytes - 1, ' ');
    text += '\n';
    std::string header("\x93NUMPY\x01\x00", 8);
    header += static_cast<char>(kTextBytes & 0xFF);
    header += static_cast<char>(kTextBytes >> 8);
    return header + text;
}

}  // namespace tovrak3_cli
