/*
 * Keeps the quote state, the line count and the line count at the last cut across calls to
 * follow(). A reader can therefore feed a stream block by block and learn after each block where
 * it may cut. Blocks must arrive in order, with no gaps and no repeats, because each call
 * continues from the state the last one left.
 */
#include "record_boundaries.h"

#include <cstring>

namespace tovrak3_cli {

std::size_t RecordBoundaries::follow(std::string_view more) {
    std::size_t cut = std::string_view::npos;
    std::size_t at = 0;
    while (at < more.size()) {
        // The common case at a record's start: a line without quotes is a
        // record of its own, found at memchr's pace.
        if (state_ == State::start_field) {
            // The fast path is taken only at a field's start. If the rest of the text up to the
            // next line feed holds no quote, the whole line is counted and cut after in one step.
            // A line with no line feed in this block falls through to byte-by-byte scanning.
            const void* found = std::memchr(more.data() + at, '\n', more.size() - at);
            if (found != nullptr) {
                auto end = static_cast<std::size_t>(static_cast<const char*>(found) - more.data());
                if (std::memchr(more.data() + at, '"', end - at) == nullptr) {
                    ++lines_;
                    at = end + 1;
                    cut = at;
                    lines_at_cut_ = lines_;
                    continue;
                }
            }
        }
        char character = more[at++];
        if (character == '\n') {
            ++lines_;
            // A line feed inside quotes belongs to the field and is not a cut. Any other state,
            // broken included, returns to start_field.
            if (state_ != State::in_quoted) {
                state_ = State::start_field;
                cut = at;
                lines_at_cut_ = lines_;
            }
            continue;
        }
        switch (state_) {
            case State::start_field:
                state_ = character == '"'          ? State::in_quoted
                         : character == delimiter_ ? State::start_field
                         : character == '\r'       ? State::broken
                                                   : State::in_field;
                break;
            case State::in_field:
                // A carriage return ends an unquoted field: what follows it
                // before the line feed is refused by the reader, quotes too.
                state_ = character == delimiter_ ? State::start_field
                         : character == '\r'     ? State::broken
                                                 : State::in_field;
                break;
            case State::in_quoted:
                if (character == '"') {
                    state_ = State::quote_in_quoted;
                }
                break;
            case State::quote_in_quoted:
                state_ = character == '"'          ? State::in_quoted
                         : character == delimiter_ ? State::start_field
                         : character == '\r'       ? State::broken
                                                   : State::in_field;
                break;
            // Once broken, bytes are ignored up to the line feed. The line feed still ends the
            // record and gives a cut, leaving it to the reader to refuse that record.
            case State::broken:
                break;
        }
    }
    return cut;
}

}  // namespace tovrak3_cli
