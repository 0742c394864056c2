// Cutting a CSV file into blocks at the record boundaries RecordBoundaries
// finds, for any file and any number of blocks, then reading each block on
// its own (the first one with the header), gives the records, line numbers
// and first failure that one reader of the whole file gives.
#include <cstdlib>
#include <string>
#include <vector>

#include "failure.h"
#include "fuzz_input.h"
#include "measurement_reader.h"
#include "memory_source.h"

using tovrak3_cli::MemorySource;
#include "record_boundaries.h"

namespace {

struct Reading {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> records;
    std::vector<std::uint64_t> lines;
    std::string failure;
};

void read_records(tovrak3_cli::MeasurementReader& reader, Reading& reading) {
    tovrak3_cli::Record record;
    while (reader.next(record)) {
        reading.records.emplace_back(record.fields.begin(), record.fields.end());
        reading.lines.push_back(record.line_number);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const auto choice = input.take<uint8_t>();
    static const tovrak3_cli::Dialect kDialects[] = {{',', '.'}, {';', ','}, {'\t', '.'}};
    const tovrak3_cli::Dialect dialect = kDialects[choice % 3];
    const std::size_t jobs = choice / 3 % 9 + 1;
    std::string_view text(reinterpret_cast<const char*>(input.rest()), input.restSize());

    Reading whole;
    try {
        MemorySource source(text, text.size() + 1);
        tovrak3_cli::MeasurementReader reader(source, dialect);
        whole.header = reader.header();
        read_records(reader, whole);
    } catch (const tovrak3_cli::Failure& failure) {
        whole.failure = failure.what();
    }

    // The text followed in `jobs` pieces, each cut at the last boundary in
    // it: the first block holds the header.
    tovrak3_cli::RecordBoundaries boundaries(dialect.delimiter);
    std::vector<std::size_t> cuts;
    std::vector<std::uint64_t> lines_at_cuts;
    std::size_t followed = 0;
    for (std::size_t piece = 1; piece <= jobs; ++piece) {
        std::size_t end = text.size() * piece / jobs;
        std::size_t cut = boundaries.follow(text.substr(followed, end - followed));
        if (cut != std::string_view::npos) {
            cuts.push_back(followed + cut);
            lines_at_cuts.push_back(boundaries.lines_at_cut());
        }
        followed = end;
    }
    Reading blocks;
    try {
        std::size_t begin = 0;
        std::uint64_t lines_before = 0;
        for (std::size_t at = 0; at <= cuts.size(); ++at) {
            std::size_t end = at < cuts.size() ? cuts[at] : text.size();
            if (at > 0 && end == begin) {
                continue;
            }
            std::string_view block = text.substr(begin, end - begin);
            MemorySource source(block, block.size() + 1);
            if (at == 0) {
                // The header, and the records before the first cut.
                tovrak3_cli::MeasurementReader reader(source, dialect);
                blocks.header = reader.header();
                read_records(reader, blocks);
            } else {
                tovrak3_cli::MeasurementReader reader(source, dialect, lines_before);
                read_records(reader, blocks);
            }
            begin = end;
            lines_before = at < cuts.size() ? lines_at_cuts[at] : lines_before;
        }
    } catch (const tovrak3_cli::Failure& failure) {
        blocks.failure = failure.what();
    }
    if (whole.header != blocks.header || whole.records != blocks.records || whole.lines != blocks.lines ||
        whole.failure != blocks.failure) {
        std::abort();
    }
    return 0;
}
