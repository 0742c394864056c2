/*
 * Verifies the CRC-32 that a library file carries about itself. It reads the whole file into
 * memory and finds the one identification text. It checks that eight upper-case hexadecimal digits
 * and a zero byte follow it, then recomputes the CRC-32 with those digits set to zeros. Each way
 * of failing throws a LibraryFileError with a reason that leaves out the file's name.
 */
#include "library_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string_view>

#include "failure.h"
#include "file_system.h"

namespace tovrak3_cli {
namespace {

constexpr std::string_view kPrefix(
    "\xC2\xF1\xF2\xF0\xEE\xE5\xED\xED\xFB\xE9"
    "CRC32=");
constexpr std::size_t kDigitCount = 8;

// A table-driven, reflected CRC-32 that starts from all ones and is inverted at the end. For empty
// data the result is 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
std::uint32_t crc32(std::string_view data) {
    // Built once, on the first call, and shared by later calls.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t byte = 0; byte < 256; ++byte) {
            std::uint32_t value = byte;
            for (int bit = 0; bit < 8; ++bit) {
                value = (value & 1) != 0 ? 0xEDB88320U ^ (value >> 1) : value >> 1;
            }
            entries[byte] = value;
        }
        return entries;
    }();
    std::uint32_t crc = std::accumulate(data.begin(), data.end(), 0xFFFFFFFFU, [](std::uint32_t value, char byte) {
        return table[(value ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (value >> 8);
    });
    return crc ^ 0xFFFFFFFFU;
}

std::string read_whole(const std::string& path) {
    int descriptor = open_for_reading(path);
    if (descriptor < 0) {
        throw LibraryFileError("cannot be read: " + error_text(errno));
    }
    std::string data;
    // Reads 64 KiB at a time until read_some reports the end; on an error, errno is saved before
    // close_file can change it.
    char block[1 << 16];
    for (;;) {
        long long got = read_some(descriptor, block, sizeof block);
        if (got < 0) {
            int error = errno;
            close_file(descriptor);
            throw LibraryFileError("cannot be read: " + error_text(error));
        }
        if (got == 0) {
            break;
        }
        data.append(block, static_cast<std::size_t>(got));
    }
    close_file(descriptor);
    return data;
}

bool is_upper_hex(char character) {
    return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'F');
}

// The field's bytes as Python's repr() shows a Latin-1 text.
std::string latin1_quoted(std::string_view field) {
    std::string utf8;
    for (char character : field) {
        auto byte = static_cast<unsigned char>(character);
        if (byte < 0x80) {
            utf8 += character;
        } else {
            // Each byte from 0x80 up becomes its two-byte UTF-8 form, so that quoted() sees
            // Latin-1 characters. For example, 0xE9 becomes 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return quoted(utf8);
}

}  // namespace

std::string verified_crc(const std::string& path) {
    std::string data = read_whole(path);
    std::size_t first = data.find(kPrefix);
    if (first == std::string::npos) {
        throw LibraryFileError("holds no identification text");
    }
    // The search restarts one byte after the first match, so any second copy is found, even one
    // that overlaps the first.
    if (data.find(kPrefix, first + 1) != std::string::npos) {
        throw LibraryFileError("holds the identification text more than once");
    }
    std::size_t digits = first + kPrefix.size();
    // There must be room for eight digits and the zero byte. For example, if the digits start at
    // 100, the zero byte sits at 108 and the file needs at least 109 bytes.
    if (digits + kDigitCount + 1 > data.size()) {
        throw LibraryFileError("identification text is cut short by the end of the file");
    }
    std::string carried = data.substr(digits, kDigitCount);
    bool well_formed = data[digits + kDigitCount] == '\0';
    for (char character : carried) {
        well_formed = well_formed && is_upper_hex(character);
    }
    if (!well_formed) {
        throw LibraryFileError("identification text is damaged: " + latin1_quoted(carried) +
                               " is not eight upper-case hexadecimal digits and a zero byte");
    }
    // The sum is taken over the file with its digits zeroed, which is the form the digits were
    // computed from. `carried` keeps the original digits for the comparison.
    data.replace(digits, kDigitCount, kDigitCount, '0');
    // The 16 bytes hold the eight digits and the terminating zero.
    char expected[16];
    (void)std::snprintf(expected, sizeof expected, "%08X", static_cast<unsigned>(crc32(data)));
    if (carried != expected) {
        throw LibraryFileError("does not verify: carries CRC32=" + carried + ", the file's CRC-32 is " + expected);
    }
    return carried;
}

}  // namespace tovrak3_cli
