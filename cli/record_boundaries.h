// Where CSV text may be cut into blocks that readers take up separately:
// after a line break that ends a record, never inside a quoted field.
//
// The text is followed from its first byte, as MeasurementReader follows it:
// a quote opens a field only at the field's start, two quotes inside stand
// for one, and a line break inside quotes belongs to the field. A cut found
// any other way - at the nearest line break, or by counting quotes - could
// land inside a quoted field that holds a line break, or take a quote in
// the middle of an unquoted field (5"x) for one that opens a field.
#ifndef TOVRAK3_CLI_RECORD_BOUNDARIES_H
#define TOVRAK3_CLI_RECORD_BOUNDARIES_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tovrak3_cli {

class RecordBoundaries {
public:
    explicit RecordBoundaries(char delimiter) : delimiter_(delimiter) {}

    // Follows `more`, the bytes after all those followed before; returns the
    // offset in `more` just past the last line break that ends a record (or
    // a blank line), npos when none does.
    std::size_t follow(std::string_view more);

    // Line breaks followed so far (lines before the next byte).
    std::uint64_t lines() const { return lines_; }
    // Lines followed up to the last cut that follow() returned.
    std::uint64_t lines_at_cut() const { return lines_at_cut_; }

private:
    enum class State { start_field, in_field, in_quoted, quote_in_quoted, broken };
    char delimiter_;
    State state_ = State::start_field;
    std::uint64_t lines_ = 0;
    std::uint64_t lines_at_cut_ = 0;
};

}  // namespace tovrak3_cli

#endif
