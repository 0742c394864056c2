/*
 * Reads a CSV measurement file from a ByteSource in blocks and hands out one record at a time.
 * next_line cuts physical lines out of a buffer that grows only for long lines. split then takes a
 * line with no quote or carriage return apart in place, as views into that buffer. Any other line
 * goes to read_quoted, which runs it through the QuotedFields state machine and pulls further
 * lines while a quote stays open; the resulting strings are kept in owned_fields_ so the views
 * survive until the next record. Each line is checked as UTF-8 before it is split, and each
 * failure throws with the file name and line number.
 */
#include "measurement_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "failure.h"

namespace tovrak3_cli {
namespace {

// The size of each read from the source, and the least free space the buffer must have before a
// read; the buffer starts at four of these.
constexpr std::size_t kBlockBytes = std::size_t{1} << 16;

// The fields of quoted text, character by character, as spreadsheets and
// Python's csv module read them: a quote opens a field only at its start,
// two quotes inside stand for one, and text after a closing quote joins
// the field.
class QuotedFields {
public:
    explicit QuotedFields(char delimiter) : delimiter_(delimiter) {}

    // Feeds one line and its line break; false when a carriage return stands
    // inside an unquoted field.
    bool feed(std::string_view line) {
        // all_of stops at the first character take refuses. The final take('\n') supplies the line
        // break that next_line removed, so it can end an unquoted field or join a quoted one.
        if (!std::all_of(line.begin(), line.end(), [this](char character) { return take(character); }) || !take('\n')) {
            return false;
        }
        // Counted only after the whole line is fed, so a quote_line_ set while feeding this line
        // holds its 0-based index.
        ++lines_fed_;
        // The end of the line ends the record unless a quoted field goes on.
        switch (state_) {
            case State::in_field:
            case State::start_field:
            case State::quote_in_quoted:
                save();
                state_ = State::start_record;
                break;
            // The line break closed the last field. In_quoted falls to the default: the break
            // became part of the field, and the record goes on into the next line.
            case State::eat_line_break:
                state_ = State::start_record;
                break;
            default:
                break;
        }
        return true;
    }
    bool complete() const { return state_ == State::start_record; }
    // Which of the lines fed (0 for the first) opened the last quoted field.
    std::uint64_t quote_line() const { return quote_line_; }
    std::size_t field_count() const { return fields_.size(); }
    // Not const, so that read_quoted can move the strings out instead of copying them.
    std::vector<std::string>& fields() { return fields_; }

private:
    // Eat_line_break follows a break outside quotes and takes only further break characters, so
    // that "\r\n" counts as one break.
    enum class State { start_record, start_field, in_field, in_quoted, quote_in_quoted, eat_line_break };

    void save() {
        fields_.push_back(field_);
        field_.clear();
    }

    // Returns false only when a character other than a break follows a break outside quotes; that
    // is how a lone carriage return is refused. For example, in "a\rb" the '\r' saves "a" and the
    // 'b' is refused.
    bool take(char character) {
        bool line_break = character == '\n' || character == '\r';
        // A break at the very start of a record makes no field, so a line of carriage returns
        // alone yields none.
        if (state_ == State::start_record) {
            if (line_break) {
                state_ = State::eat_line_break;
                return true;
            }
            state_ = State::start_field;
        }
        switch (state_) {
            case State::start_record:
                return true;
            case State::start_field:
                if (line_break) {
                    save();
                    state_ = State::eat_line_break;
                } else if (character == '"') {
                    state_ = State::in_quoted;
                    quote_line_ = lines_fed_;
                } else if (character == delimiter_) {
                    save();
                } else {
                    field_ += character;
                    state_ = State::in_field;
                }
                return true;
            case State::in_field:
                if (line_break) {
                    save();
                    state_ = State::eat_line_break;
                } else if (character == delimiter_) {
                    save();
                    state_ = State::start_field;
                } else {
                    field_ += character;
                }
                return true;
            case State::in_quoted:
                // Whether this quote closes the field or is the first of a doubled pair is decided
                // by the next character.
                if (character == '"') {
                    state_ = State::quote_in_quoted;
                } else {
                    field_ += character;
                }
                return true;
            case State::quote_in_quoted:
                if (character == '"') {
                    field_ += '"';
                    state_ = State::in_quoted;
                } else if (character == delimiter_) {
                    save();
                    state_ = State::start_field;
                } else if (line_break) {
                    save();
                    state_ = State::eat_line_break;
                } else {
                    field_ += character;
                    state_ = State::in_field;
                }
                return true;
            case State::eat_line_break:
                return line_break;
        }
        return true;
    }

    char delimiter_;
    State state_ = State::start_record;
    std::uint64_t lines_fed_ = 0;
    std::uint64_t quote_line_ = 0;
    std::string field_;
    std::vector<std::string> fields_;
};

// Whether `text` is well-formed UTF-8; `bad` is the offset of the first
// byte that is not.
bool is_utf8(std::string_view text, std::size_t& bad) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
        // ASCII eight bytes at a time: most measurement files are nothing else.
        while (at + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, 8);
            // A set high bit in any of the eight bytes means a byte that is not ASCII lies
            // somewhere in this word.
            if ((word & 0x8080808080808080ULL) != 0) {
                break;
            }
            at += 8;
        }
        // The last few bytes as one word, overlapping bytes already checked:
        // cheaper than taking them one by one.
        if (at + 8 > size && size >= 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + size - 8, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                break;
            }
        }
        if (at >= size) {
            break;
        }
        // This byte is not ASCII, or ASCII that the word loop stopped near; it is taken one byte
        // at a time.
        unsigned char lead = bytes[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // C0 and C1 could only start overlong two-byte forms, so two-byte leads begin at C2.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing beyond U+10FFFF
        } else {
            bad = at;
            return false;
        }
        // A sequence cut off by the end of the text, or a second byte outside the range this lead
        // allows. The offset reported is that of the lead byte.
        if (at + length > size || bytes[at + 1] < low || bytes[at + 1] > high) {
            bad = at;
            return false;
        }
        for (std::size_t next = 2; next < length; ++next) {
            if (bytes[at + next] < 0x80 || bytes[at + next] > 0xBF) {
                bad = at;
                return false;
            }
        }
        at += length;
    }
    return true;
}

}  // namespace

void append_field(std::string& out, std::string_view field, char delimiter) {
    // A carriage return too: a reader takes a lone one outside quotes for a
    // line break (or refuses it), so the field would not read back whole.
    bool quote = field.find_first_of(std::string{delimiter, '"', '\n', '\r'}) != std::string_view::npos;
    if (!quote) {
        out += field;
        return;
    }
    // For example, a"b with a comma delimiter becomes "a""b".
    out += '"';
    for (char character : field) {
        if (character == '"') {
            out += '"';
        }
        out += character;
    }
    out += '"';
}

MeasurementReader::MeasurementReader(ByteSource& input, Dialect dialect)
    : input_(input), dialect_(dialect), buffer_(new char[4 * kBlockBytes]), capacity_(4 * kBlockBytes) {
    std::string_view line;
    if (!next_line(line)) {
        fail(1, "no header row naming the columns");
    }
    // The check comes before the BOM is removed, which is harmless: the BOM is itself valid UTF-8.
    check_utf8(line, 1);
    if (line.substr(0, 3) == "\xEF\xBB\xBF") {
        line.remove_prefix(3);
    }
    bool crlf = !line.empty() && line.back() == '\r';
    if (crlf) {
        line.remove_suffix(1);
    }
    // A header line that held only a BOM, or only a carriage return.
    if (line.empty()) {
        fail(1, "no header row naming the columns");
    }
    Record record;
    split(line, crlf, record);
    if (record.fields.empty()) {
        fail(1, "no header row naming the columns");
    }
    // The header is copied into strings because the views point into the buffer, which the next
    // read may move.
    header_.assign(record.fields.begin(), record.fields.end());
}

// The header stays empty, and line numbers go on from lines_before.
MeasurementReader::MeasurementReader(ByteSource& input, Dialect dialect, std::uint64_t lines_before)
    : input_(input),
      dialect_(dialect),
      buffer_(new char[4 * kBlockBytes]),
      capacity_(4 * kBlockBytes),
      line_number_(lines_before) {}

void MeasurementReader::fail(std::uint64_t line, const std::string& reason) const {
    throw Failure(input_.name() + ":" + std::to_string(line) + ": " + reason);
}

void MeasurementReader::check_utf8(std::string_view line, std::uint64_t line_number) const {
    std::size_t bad = 0;
    if (!is_utf8(line, bad)) {
        fail(line_number, "is not UTF-8 text");
    }
}

bool MeasurementReader::next_line(std::string_view& line) {
    for (;;) {
        const char* start = buffer_.get() + begin_;
        const void* found = std::memchr(start, '\n', end_ - begin_);
        if (found != nullptr) {
            std::size_t length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
            line = std::string_view(start, length);
            // Moves past the '\n', which the line leaves out.
            begin_ += length + 1;
            ++line_number_;
            return true;
        }
        // A last line without a '\n' is still handed out.
        if (at_end_) {
            if (begin_ == end_) {
                return false;
            }
            line = std::string_view(start, end_ - begin_);
            begin_ = end_;
            ++line_number_;
            return true;
        }
        // Moving the unfinished line to the front keeps the buffer from growing when lines are
        // short.
        if (begin_ > 0) {
            std::memmove(buffer_.get(), start, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        // The bytes held now belong to one unfinished line. The line number is one ahead because
        // that line has not been handed out yet.
        if (end_ > kLongestRecord) {
            fail(line_number_ + 1, "a line longer than " + std::to_string(kLongestRecord >> 20) + " MiB");
        }
        // Doubles until a full block fits. For example, 256 KiB grows to 512 KiB once an
        // unfinished line goes past 192 KiB.
        if (capacity_ - end_ < kBlockBytes) {
            std::unique_ptr<char[]> larger(new char[2 * capacity_]);
            std::memcpy(larger.get(), buffer_.get(), end_);
            buffer_ = std::move(larger);
            capacity_ *= 2;
        }
        std::size_t got = input_.read(buffer_.get() + end_, kBlockBytes);
        // A read of zero bytes marks the end of the input; the loop then hands out what is left.
        if (got == 0) {
            at_end_ = true;
        }
        end_ += got;
    }
}

bool MeasurementReader::next(Record& record) {
    std::string_view line;
    for (;;) {
        if (!next_line(line)) {
            return false;
        }
        // Checked before the carriage return is removed, so the reported number is that of the
        // physical line.
        check_utf8(line, line_number_);
        const bool crlf = !line.empty() && line.back() == '\r';
        if (crlf) {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        // A line of carriage returns alone is as blank as an empty one.
        split(line, crlf, record);
        // Only read_quoted can leave no fields, as it does for a line of carriage returns.
        if (!record.fields.empty()) {
            return true;
        }
    }
}

void MeasurementReader::split(std::string_view line, bool crlf, Record& record) {
    // Set before read_quoted reads more lines, so it is the record's first line.
    record.line_number = line_number_;
    record.fields.clear();
    // Quotes, or a carriage return the CRLF removal left, need the state machine; other lines
    // split on the delimiter alone.
    if (line.find('"') != std::string_view::npos || line.find('\r') != std::string_view::npos) {
        read_quoted(line, crlf, record);
        return;
    }
    record.plain = true;
    record.line = line;
    std::size_t start = 0;
    for (;;) {
        // Checked before each push, so a record holds at most kMostFields fields.
        if (record.fields.size() == kMostFields) {
            fail(record.line_number, "more than " + std::to_string(kMostFields) + " fields");
        }
        // For example, "1.5,2" gives "1.5" and "2"; a delimiter at the end gives an empty last
        // field.
        std::size_t cut = line.find(dialect_.delimiter, start);
        if (cut == std::string_view::npos) {
            record.fields.push_back(line.substr(start));
            return;
        }
        record.fields.push_back(line.substr(start, cut - start));
        start = cut + 1;
    }
}

void MeasurementReader::read_quoted(std::string_view line, bool crlf, Record& record) {
    record.plain = false;
    record.line = std::string_view();
    QuotedFields fields(dialect_.delimiter);
    // The line as read, with the carriage return of a CRLF ending: inside
    // quotes it belongs to the field.
    std::string raw(line);
    if (crlf) {
        raw += '\r';
    }
    // Counts the bytes of the whole record across its lines, for the kLongestRecord limit.
    std::size_t size = raw.size();
    for (;;) {
        if (!fields.feed(raw)) {
            // Reported at the physical line being fed, not at the record's first line.
            fail(line_number_, "a carriage return inside an unquoted field");
        }
        if (fields.field_count() > kMostFields) {
            fail(record.line_number, "more than " + std::to_string(kMostFields) + " fields");
        }
        if (fields.complete()) {
            break;
        }
        // A quote left open would take the rest of the file as one field.
        std::uint64_t opened = record.line_number + fields.quote_line();
        std::string_view more;
        if (!next_line(more)) {
            fail(opened, "a quoted field opens here and the file ends before its closing quote");
        }
        // The 1 is the '\n' that next_line removed.
        size += more.size() + 1;
        if (size > kLongestRecord) {
            fail(opened, "a quoted field opens here and runs on beyond " + std::to_string(kLongestRecord >> 20) +
                             " MiB without its closing quote");
        }
        check_utf8(more, line_number_);
        // A continuation line keeps its '\r' of a CRLF ending, which a quoted field takes as its
        // own.
        raw.assign(more);
    }
    // Replacing owned_fields_ ends the views of the previous quoted record; this record's fields
    // view these strings.
    owned_fields_ = std::move(fields.fields());
    for (const std::string& field : owned_fields_) {
        record.fields.emplace_back(field);
    }
}

}  // namespace tovrak3_cli
