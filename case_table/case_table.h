// The table of cases that every build of the library is checked against,
// one case a line, inputs and results as exact bit patterns:
//
//   translate      FULLSCALE(16 hex) CODE(4 hex) RESULT(16 hex)
//   translateFloat FULLSCALE(8 hex)  CODE(4 hex) RESULT(8 hex)
//   abs            MEASURED REFERENCE TOLERANCE VERDICT DEVIATION
//   proc           NORMVALUE REFERENCE MEASURED TOLERANCE VERDICT "TOLERANCE TEXT" "DEVIATION TEXT"
//
// binary64 values are 16 hexadecimal digits of their bits. Lines starting
// with '#' and empty lines are comments. The first line names the table's
// version: "# table-version: N"; the last two prove the table whole
// (table_file.h).
#ifndef TOVRAK3_MATH_CASE_TABLE_H
#define TOVRAK3_MATH_CASE_TABLE_H

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace case_table {

enum class Kind { translate, translateFloat, abs, proc };

struct Case {
    Kind kind;
    uint64_t input[4];  // in argument order; binary32 in the low 32 bits
    uint16_t code;
    uint64_t result;  // the translated value or the deviation
    int32_t verdict;
    std::string toleranceText;
    std::string deviationText;
};

inline std::string format(const Case& c) {
    char line[256];
    switch (c.kind) {
        case Kind::translate:
            std::snprintf(line, sizeof line, "translate %016" PRIx64 " %04x %016" PRIx64, c.input[0],
                          static_cast<unsigned>(c.code), c.result);
            break;
        case Kind::translateFloat:
            std::snprintf(line, sizeof line, "translateFloat %08" PRIx64 " %04x %08" PRIx64, c.input[0],
                          static_cast<unsigned>(c.code), c.result);
            break;
        case Kind::abs:
            std::snprintf(line, sizeof line, "abs %016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %d %016" PRIx64,
                          c.input[0], c.input[1], c.input[2], static_cast<int>(c.verdict), c.result);
            break;
        case Kind::proc:
            std::snprintf(line, sizeof line,
                          "proc %016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %d \"%s\" \"%s\"",
                          c.input[0], c.input[1], c.input[2], c.input[3], static_cast<int>(c.verdict),
                          c.toleranceText.c_str(), c.deviationText.c_str());
            break;
    }
    return line;
}

namespace detail {

// Reads `digits` hexadecimal digits and the blank (or line end) after them.
inline bool readHex(const char*& p, int digits, uint64_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i, ++p) {
        const char ch = *p;
        const int nibble = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
        if (nibble < 0) {
            return false;
        }
        value = value << 4 | static_cast<uint64_t>(nibble);
    }
    if (*p == ' ') {
        ++p;
        return true;
    }
    return *p == '\0';
}

inline bool readVerdict(const char*& p, int32_t& verdict) {
    if ((p[0] != '0' && p[0] != '1') || p[1] != ' ') {
        return false;
    }
    verdict = p[0] - '0';
    p += 2;
    return true;
}

inline bool readQuoted(const char*& p, std::string& text) {
    if (*p != '"') {
        return false;
    }
    const char* end = std::strchr(p + 1, '"');
    if (end == nullptr) {
        return false;
    }
    text.assign(p + 1, end);
    p = end + 1;
    if (*p == ' ') {
        ++p;
    }
    return true;
}

inline bool startsWith(const char*& p, const char* word) {
    const size_t length = std::strlen(word);
    if (std::strncmp(p, word, length) != 0 || p[length] != ' ') {
        return false;
    }
    p += length + 1;
    return true;
}

}  // namespace detail

// Parses one case line; false when it is not one of the four forms.
inline bool parse(const std::string& line, Case& c) {
    using namespace detail;
    const char* p = line.c_str();
    uint64_t code = 0;
    c = Case{};
    bool ok = false;
    if (startsWith(p, "translate")) {
        c.kind = Kind::translate;
        ok = readHex(p, 16, c.input[0]) && readHex(p, 4, code) && readHex(p, 16, c.result);
    } else if (startsWith(p, "translateFloat")) {
        c.kind = Kind::translateFloat;
        ok = readHex(p, 8, c.input[0]) && readHex(p, 4, code) && readHex(p, 8, c.result);
    } else if (startsWith(p, "abs")) {
        c.kind = Kind::abs;
        ok = readHex(p, 16, c.input[0]) && readHex(p, 16, c.input[1]) && readHex(p, 16, c.input[2]) &&
             readVerdict(p, c.verdict) && readHex(p, 16, c.result);
    } else if (startsWith(p, "proc")) {
        c.kind = Kind::proc;
        ok = readHex(p, 16, c.input[0]) && readHex(p, 16, c.input[1]) && readHex(p, 16, c.input[2]) &&
             readHex(p, 16, c.input[3]) && readVerdict(p, c.verdict) && readQuoted(p, c.toleranceText) &&
             readQuoted(p, c.deviationText);
    }
    c.code = static_cast<uint16_t>(code);
    return ok && *p == '\0';
}

constexpr const char* kVersionPrefix = "# table-version: ";

inline std::string versionLine(int version) { return kVersionPrefix + std::to_string(version); }

// The version a "# table-version: N" line names; false for any other line.
inline bool parseVersion(const std::string& line, int& version) {
    const size_t prefix = std::strlen(kVersionPrefix);
    if (line.compare(0, prefix, kVersionPrefix) != 0 || line.size() == prefix || line.size() > prefix + 9) {
        return false;
    }
    int value = 0;
    for (size_t i = prefix; i < line.size(); ++i) {
        if (line[i] < '0' || line[i] > '9') {
            return false;
        }
        value = value * 10 + (line[i] - '0');
    }
    version = value;
    return true;
}

inline bool isComment(const std::string& line) { return line.empty() || line[0] == '#'; }

}  // namespace case_table

#endif
