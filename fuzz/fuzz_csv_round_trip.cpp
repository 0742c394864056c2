// What the CSV writer writes, the reader reads back as the same fields:
// records of arbitrary UTF-8 fields (delimiters, quotes, line feeds, carriage
// returns among them), written with append_field in either dialect, with
// "\n" or "\r\n" between records.
#include <cstdlib>
#include <string>
#include <vector>

#include "failure.h"
#include "fuzz_input.h"
#include "measurement_reader.h"
#include "memory_source.h"

using tovrak3_cli::MemorySource;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const auto choice = input.take<uint8_t>();
    static const tovrak3_cli::Dialect kDialects[] = {{',', '.'}, {';', ','}, {'\t', '.'}};
    const tovrak3_cli::Dialect dialect = kDialects[choice % 3];
    const char* line_end = (choice & 0x80) != 0 ? "\r\n" : "\n";
    // The fuzzer's bytes: 0x01 ends a field, 0x02 a record; 0x03 stands for
    // the delimiter, 0x04 for a quote, anything else for itself.
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    for (const uint8_t* at = input.rest(); at != input.rest() + input.restSize(); ++at) {
        switch (*at) {
            case 0x01:
                records.back().emplace_back();
                break;
            case 0x02:
                records.emplace_back(1);
                break;
            case 0x03:
                records.back().back() += dialect.delimiter;
                break;
            case 0x04:
                records.back().back() += '"';
                break;
            default:
                records.back().back() += static_cast<char>(*at);
                break;
        }
    }
    // A record of one empty field is a blank line, which is no record.
    std::vector<std::vector<std::string>> kept;
    for (auto& record : records) {
        if (record.size() > 1 || !record.front().empty()) {
            kept.push_back(std::move(record));
        }
    }
    std::string text = std::string("header") + line_end;
    for (const auto& record : kept) {
        for (std::size_t at = 0; at < record.size(); ++at) {
            if (at > 0) {
                text += dialect.delimiter;
            }
            tovrak3_cli::append_field(text, record[at], dialect.delimiter);
        }
        text += line_end;
    }
    MemorySource source(text, text.size() + 1);
    std::vector<std::vector<std::string>> read;
    try {
        tovrak3_cli::MeasurementReader reader(source, dialect);
        tovrak3_cli::Record record;
        while (reader.next(record)) {
            read.emplace_back(record.fields.begin(), record.fields.end());
        }
    } catch (const tovrak3_cli::Failure& failure) {
        // Only text that is not UTF-8 may be refused, and records beyond the limits.
        std::string_view why = failure.what();
        if (why.find("is not UTF-8 text") == std::string_view::npos &&
            why.find("more than") == std::string_view::npos && why.find("MiB") == std::string_view::npos) {
            std::abort();
        }
        return 0;
    }
    if (read != kept) {
        std::abort();
    }
    return 0;
}
