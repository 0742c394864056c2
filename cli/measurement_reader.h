// Reading a CSV file of measurements record by record, in bounded memory.
//
// The first line is the header naming the columns. Each further line is a
// record, blank lines are none; a field in double quotes may hold the
// delimiter, doubled quotes and line breaks, as spreadsheets write them. The
// text is UTF-8, with or without a byte order mark. Every failure names the
// file and the line.
//
// Memory stays bounded whatever the file: a record (all its lines) may hold
// at most kLongestRecord bytes and kMostFields fields. A quoted field still
// open at the end of the file, or beyond that size, is an error naming the
// line where its quote opened: a stray quote would otherwise take the rest
// of the file as one field.
#ifndef TOVRAK3_CLI_MEASUREMENT_READER_H
#define TOVRAK3_CLI_MEASUREMENT_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input_file.h"

namespace tovrak3_cli {

constexpr std::size_t kLongestRecord = std::size_t{16} << 20;
constexpr std::size_t kMostFields = std::size_t{1} << 16;

// How a file writes its records: "measured,reference" with decimal points,
// or the European "measured;reference" with decimal commas.
struct Dialect {
    char delimiter = ',';
    char decimal_mark = '.';
};

// One record; its views stay valid until the next call of next().
struct Record {
    std::vector<std::string_view> fields;
    // The record's own text without its line break when it holds no quote,
    // so that it can be written out unchanged; empty otherwise.
    std::string_view line;
    bool plain = true;
    std::uint64_t line_number = 0;  // of its first line
};

class MeasurementReader {
public:
    // Reads the header; Failure when there is none.
    MeasurementReader(ByteSource& input, Dialect dialect);
    // Reads records only: a block of a file cut at record boundaries, whose
    // first line is line `lines_before` + 1 of the file.
    MeasurementReader(ByteSource& input, Dialect dialect, std::uint64_t lines_before);

    const std::vector<std::string>& header() const { return header_; }

    // The next record, false at the end of the file.
    bool next(Record& record);

private:
    // The next physical line without its "\n" (a final line may lack it);
    // false at the end of the file.
    bool next_line(std::string_view& line);
    [[noreturn]] void fail(std::uint64_t line, const std::string& reason) const;
    void check_utf8(std::string_view line, std::uint64_t line_number) const;
    // The record that begins with `line` (without its line break; `crlf`
    // when that was "\r\n"), reading further lines while a quote is open.
    void split(std::string_view line, bool crlf, Record& record);
    void read_quoted(std::string_view line, bool crlf, Record& record);

    ByteSource& input_;
    Dialect dialect_;
    std::vector<std::string> header_;
    // Not zeroed: only the bytes read are ever looked at.
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t begin_ = 0;  // unread bytes: buffer_[begin_, end_)
    std::size_t end_ = 0;
    bool at_end_ = false;
    std::uint64_t line_number_ = 0;  // of the last line handed out
    std::vector<std::string> owned_fields_;
};

// `field` as a CSV writer writes it: in quotes (quotes doubled) when it holds
// the delimiter, a quote, a line feed or a carriage return, as it is otherwise.
void append_field(std::string& out, std::string_view field, char delimiter);

}  // namespace tovrak3_cli

#endif
