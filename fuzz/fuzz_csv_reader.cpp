// The CSV reader on any bytes, in both dialects and with a tab, read in
// pieces of any size: it returns records or one Failure, never crashes, and
// what it returns holds together. A record of one line without quotes is
// that line split at the delimiter; the same file read in other pieces gives
// the same records.
#include <cstdlib>
#include <string>
#include <vector>

#include "failure.h"
#include "fuzz_input.h"
#include "measurement_reader.h"
#include "memory_source.h"

using tovrak3_cli::MemorySource;

namespace {

struct Reading {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> records;
    std::vector<std::uint64_t> lines;
    std::string failure;
};

Reading read_all(std::string_view text, tovrak3_cli::Dialect dialect, std::size_t piece) {
    Reading reading;
    MemorySource source(text, piece);
    try {
        tovrak3_cli::MeasurementReader reader(source, dialect);
        reading.header = reader.header();
        tovrak3_cli::Record record;
        std::uint64_t last_line = 1;
        while (reader.next(record)) {
            if (record.fields.empty() || record.fields.size() > tovrak3_cli::kMostFields ||
                record.line_number <= last_line) {
                std::abort();
            }
            last_line = record.line_number;
            if (record.plain) {
                std::string joined;
                for (std::size_t at = 0; at < record.fields.size(); ++at) {
                    joined += (at > 0 ? std::string(1, dialect.delimiter) : std::string());
                    joined += record.fields[at];
                }
                if (joined != record.line) {
                    std::abort();
                }
            }
            reading.records.emplace_back(record.fields.begin(), record.fields.end());
            reading.lines.push_back(record.line_number);
        }
    } catch (const tovrak3_cli::Failure& failure) {
        reading.failure = failure.what();
    }
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const auto choice = input.take<uint8_t>();
    const auto piece = input.take<uint16_t>();
    static const tovrak3_cli::Dialect kDialects[] = {{',', '.'}, {';', ','}, {'\t', '.'}, {';', '.'}};
    const tovrak3_cli::Dialect dialect = kDialects[choice % 4];
    std::string_view text(reinterpret_cast<const char*>(input.rest()), input.restSize());
    Reading whole = read_all(text, dialect, text.size() + 1);
    Reading pieces = read_all(text, dialect, piece % 97 + 1);
    if (whole.header != pieces.header || whole.records != pieces.records || whole.lines != pieces.lines ||
        whole.failure != pieces.failure) {
        std::abort();
    }
    return 0;
}
