// A CSV file checked on several threads, its results written in input order.
//
// One thread reads the input and cuts it into blocks of whole records at the
// boundaries RecordBoundaries finds (a regular file in blocks of 256 KiB, a
// pipe at whatever each read brings, so that a slow writer's rows are
// checked as they come); `jobs` threads check blocks; the calling thread
// writes each block's results in order. At most two blocks a job are in
// flight, so memory stays bounded whatever the file's size. A block that
// fails is written up to its failure, which then ends the run: the same first
// failure, line and message as one thread reading the whole file.
#ifndef TOVRAK3_CLI_BLOCK_PIPELINE_H
#define TOVRAK3_CLI_BLOCK_PIPELINE_H

#include <cstdint>
#include <functional>
#include <string>

#include "input_file.h"

namespace tovrak3_cli {

struct Block {
    std::string text;                // whole records; the first block begins with the header
    std::uint64_t lines_before = 0;  // lines of the file before it
    bool first = false;
    std::uint64_t bytes_read = 0;  // of the input, once it was read
    // What checking it gave.
    std::string out;
    std::uint64_t rows = 0;
    std::uint64_t failed = 0;
    bool has_failure = false;
    std::string failure;  // the Failure's message
};

// Whether threads are available: one job only otherwise (Windows' C++
// library as built here has none).
bool blocks_run_in_parallel();

// The number of processors this process may run on (its affinity mask).
unsigned usable_processors();

// Reads `input` in blocks. `start` gets the first block, before any other
// work (to read the header); `check` runs on a job thread and fills a block's
// results (a Failure it throws is the block's failure); `write` gets the
// blocks in order on the calling thread; `idle` runs when the writer has to
// wait. Throws the first block's failure in order, or what `write` throws.
void check_in_blocks(InputFile& input, char delimiter, unsigned jobs, const std::function<void(Block&)>& start,
                     const std::function<void(Block&)>& check, const std::function<void(Block&)>& write,
                     const std::function<void()>& idle);

}  // namespace tovrak3_cli

#endif
