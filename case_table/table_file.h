// A whole case table, as it proves itself: after its cases it names how many
// it holds of each kind, and its last line is the SHA-256 of every byte
// before that line.
//
//   # table-version: 3
//   ...                                         (comments and case lines)
//   # cases: translate N translateFloat N abs N proc N
//   # sha256: 64 hexadecimal digits
//
// A table cut short at any line lacks its last line; a table with any byte
// changed has another digest. Either is refused, as is a table without a
// case of one of the four kinds: it would prove nothing about that export.
#ifndef TOVRAK3_MATH_TABLE_FILE_H
#define TOVRAK3_MATH_TABLE_FILE_H

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "case_table.h"

namespace case_table {

constexpr std::size_t kKinds = 4;

// The kind's name in the table: "translate", "translateFloat", "abs", "proc".
const char* kindName(Kind kind);

struct NumberedCase {
    long line;
    Case c;
};

struct Table {
    int version = 0;
    std::vector<NumberedCase> cases;
    std::array<long, kKinds> counts{};  // per Kind
};

// Why a table is refused; `line()` is 0 when the fault is not one line's.
class TableError : public std::runtime_error {
public:
    TableError(long line, const std::string& what) : std::runtime_error(what), line_(line) {}
    long line() const { return line_; }

private:
    long line_;
};

// The table in `bytes`, or TableError.
Table read(const std::string& bytes);

// `content` (the version line, comments and case lines) with the count line
// and the digest line after it: the table as it is published.
std::string withTrailer(const std::string& content);

}  // namespace case_table

#endif
