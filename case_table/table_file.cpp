// Reads a published case table: first whether it is whole (its last line's
// digest), then its lines, then whether its counts are the ones it names.
#include "table_file.h"

#include <cstring>

#include "sha256.h"

namespace case_table {
namespace {

// No trailing space: parseCounts starts reading right after this prefix and expects " translate "
// there.
constexpr const char* kCountsPrefix = "# cases:";
constexpr const char* kDigestPrefix = "# sha256: ";
constexpr std::size_t kDigestDigits = 64;
// The order in which count lines name the kinds and read checks them; the counts arrays are
// indexed by each Kind's value.
constexpr Kind kKindsInOrder[kKinds] = {Kind::translate, Kind::translateFloat, Kind::abs, Kind::proc};

bool startsWith(const std::string& line, const char* prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// Only an exact length of prefix plus 64 digits from lower-case hex matches, so upper-case digits
// or trailing spaces are refused.
bool isDigestLine(const std::string& line) {
    const std::size_t prefix = std::strlen(kDigestPrefix);
    if (line.size() != prefix + kDigestDigits || !startsWith(line, kDigestPrefix)) {
        return false;
    }
    return line.find_first_not_of("0123456789abcdef", prefix) == std::string::npos;
}

// Counts {3, 1, 2, 5} give "# cases: translate 3 translateFloat 1 abs 2 proc 5"; countsLine({})
// gives all zeros, the pattern quoted in read's message.
std::string countsLine(const std::array<long, kKinds>& counts) {
    std::string line = kCountsPrefix;
    for (const Kind kind : kKindsInOrder) {
        line += std::string(" ") + kindName(kind) + " " + std::to_string(counts[static_cast<std::size_t>(kind)]);
    }
    return line;
}

// The counts a "# cases: ..." line names; false when it is not one.
bool parseCounts(const std::string& line, std::array<long, kKinds>& counts) {
    // `at` walks the line: each kind needs " name " at exactly that spot, then its digits up to
    // the next space or the end.
    std::size_t at = std::strlen(kCountsPrefix);
    for (const Kind kind : kKindsInOrder) {
        const std::string word = std::string(" ") + kindName(kind) + " ";
        if (line.compare(at, word.size(), word) != 0) {
            return false;
        }
        at += word.size();
        const std::size_t end = line.find(' ', at);
        const std::string digits = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // At most nine digits, so std::stol never overflows, even with a 32-bit long; leading
        // zeros are accepted.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        counts[static_cast<std::size_t>(kind)] = std::stol(digits);
        at += digits.size();
    }
    // Anything after the last count, even a space, refuses the line.
    return at == line.size();
}

}  // namespace

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::translate:
            return "translate";
        case Kind::translateFloat:
            return "translateFloat";
        case Kind::abs:
            return "abs";
        case Kind::proc:
            return "proc";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

std::string withTrailer(const std::string& content) {
    std::array<long, kKinds> counts{};
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find('\n', start);
        const std::string line = content.substr(start, end == std::string::npos ? std::string::npos : end - start);
        Case c;
        // Only lines that parse as cases are counted; other lines are kept in the output but add
        // to no count.
        if (!isComment(line) && parse(line, c)) {
            ++counts[static_cast<std::size_t>(c.kind)];
        }
        start = end == std::string::npos ? content.size() : end + 1;
    }
    // `content` must end in '\n', or the count line would be joined to its last line; the digest
    // covers the content and the count line.
    const std::string counted = content + countsLine(counts) + "\n";
    return counted + kDigestPrefix + sha256::hexDigest(counted.data(), counted.size()) + "\n";
}

Table read(const std::string& bytes) {
    // Whole: the last line is the digest of everything before it.
    const std::size_t lastStart =
        bytes.size() < 2 || bytes.back() != '\n' ? std::string::npos : bytes.rfind('\n', bytes.size() - 2);
    const std::size_t digestStart = lastStart == std::string::npos ? 0 : lastStart + 1;
    const std::string last = bytes.empty() || bytes.back() != '\n'
                                 ? std::string()
                                 : bytes.substr(digestStart, bytes.size() - 1 - digestStart);
    if (!isDigestLine(last)) {
        throw TableError(0, "not a whole case table: its last line is not its \"# sha256:\" line (cut short?)");
    }
    // Hashes exactly the bytes before the digest line, the same bytes withTrailer hashed.
    const std::string digest = sha256::hexDigest(bytes.data(), digestStart);
    if (digest != last.substr(std::strlen(kDigestPrefix))) {
        throw TableError(0, "altered: the SHA-256 of its lines is " + digest + ", its last line names " +
                                last.substr(std::strlen(kDigestPrefix)));
    }

    Table table;
    bool countsNamed = false;
    std::array<long, kKinds> named{};
    long number = 0;
    // Every line before digestStart ends in '\n', so `end` is never npos here.
    for (std::size_t start = 0; start < digestStart;) {
        const std::size_t end = bytes.find('\n', start);
        const std::string line = bytes.substr(start, end - start);
        start = end + 1;
        ++number;
        // The count line must be the last line before the digest.
        if (countsNamed) {
            throw TableError(number, "a line after the count line");
        }
        // The first line must be the version line, even if it looks like a count line or a
        // comment.
        if (number == 1) {
            if (!parseVersion(line, table.version)) {
                throw TableError(number, "not the table's version line (\"# table-version: N\")");
            }
            continue;
        }
        // Tested before isComment, so the count line is never skipped as a comment.
        if (startsWith(line, kCountsPrefix)) {
            if (!parseCounts(line, named)) {
                throw TableError(number, "not a count line (\"" + countsLine({}) + "\" with the counts)");
            }
            countsNamed = true;
            continue;
        }
        if (isComment(line)) {
            continue;
        }
        Case c;
        if (!parse(line, c)) {
            throw TableError(number, "not a case line");
        }
        ++table.counts[static_cast<std::size_t>(c.kind)];
        // Each case keeps its 1-based line number for later messages.
        table.cases.push_back({number, c});
    }
    if (!countsNamed) {
        throw TableError(0, "names no counts (\"" + std::string(kCountsPrefix) + " ...\" before its last line)");
    }
    // Kinds are checked in kKindsInOrder, so the first kind in that order that has no cases, or a
    // wrong count, is the one reported.
    for (const Kind kind : kKindsInOrder) {
        const std::size_t i = static_cast<std::size_t>(kind);
        if (table.counts[i] == 0) {
            throw TableError(0, std::string("holds no case of ") + kindName(kind));
        }
        if (table.counts[i] != named[i]) {
            throw TableError(0, "holds " + std::to_string(table.counts[i]) + " cases of " + kindName(kind) +
                                    ", its count line names " + std::to_string(named[i]));
        }
    }
    return table;
}

}  // namespace case_table
