// Finds the identification text in a library file's bytes and checks the
// CRC-32 it carries against the file, with tools/crc_stamp.py's messages.
#include "identification_text.h"

#include <cstdint>
#include <cstdio>

namespace identification_text {
namespace {

// "Встроенный" in Windows-1251, then "CRC32=".
const std::string kPrefix =
    "\xC2\xF1\xF2\xF0\xEE\xE5\xED\xED\xFB\xE9"
    "CRC32=";
// The digit field is eight hexadecimal characters followed by one zero byte.
constexpr size_t kDigitCount = 8;

// zlib's CRC-32: reflected, polynomial EDB88320, all ones in and out.
uint32_t crc32(const std::string& bytes) {
    // The table is built once, on the first call. Entry i is byte i run through eight shift steps
    // of the reflected polynomial.
    static const auto table = [] {
        struct Table {
            uint32_t entry[256];
        } t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t.entry[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc = table.entry[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

bool isUpperHex(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'); }

}  // namespace

Verification verify(const std::string& fileBytes) {
    Verification result;
    const size_t first = fileBytes.find(kPrefix);
    if (first == std::string::npos) {
        result.problem = "holds no identification text";
        return result;
    }
    // Searching again from one past the first match finds any second copy, so the field to check
    // is unambiguous.
    if (fileBytes.find(kPrefix, first + 1) != std::string::npos) {
        result.problem = "holds the identification text more than once";
        return result;
    }
    const size_t digits = first + kPrefix.size();
    // The eight digits and their zero byte must all lie inside the file.
    if (digits + kDigitCount + 1 > fileBytes.size()) {
        result.problem = "identification text is cut short by the end of the file";
        return result;
    }
    const std::string field = fileBytes.substr(digits, kDigitCount);
    bool whole = fileBytes[digits + kDigitCount] == '\0';
    for (const char ch : field) {
        whole = whole && isUpperHex(ch);
    }
    if (!whole) {
        result.problem =
            "identification text is damaged: its digits are not eight upper-case hexadecimal digits "
            "and a zero byte";
        return result;
    }
    result.carried = field;
    // The CRC is taken over a copy whose eight digits read 00000000, so the stored value does not
    // feed into the sum it must equal.
    std::string zeroed = fileBytes;
    zeroed.replace(digits, kDigitCount, kDigitCount, '0');
    char computed[9];
    // Upper-case %08X gives the same form the field was checked for above, so the two strings
    // compare exactly.
    std::snprintf(computed, sizeof computed, "%08X", static_cast<unsigned>(crc32(zeroed)));
    result.verifies = field == computed;
    if (!result.verifies) {
        result.problem = "does not verify: carries CRC32=" + field + ", the file's CRC-32 is " + computed;
    }
    return result;
}

}  // namespace identification_text
