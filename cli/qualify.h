// `tovrak3-math qualify [LIBRARY] [--table FILE] [--report FILE.html]`:
// proves a library file on the station that uses it. Every case of the
// shared table runs through the file's four exports in this process, and a
// report names the file (path, size, SHA-256, CRC-32), the processor, the
// system, the table and the cases that differ.
//
// Exit 0: every case matches; 1: some case differs; 2: it cannot run (not a
// library, a missing export, no table), one line on stderr.
#ifndef TOVRAK3_CLI_QUALIFY_H
#define TOVRAK3_CLI_QUALIFY_H

#include <cstdint>
#include <string>
#include <vector>

namespace tovrak3_cli {

// The command; `arguments` are those after the word "qualify".
int run_qualify(const std::vector<std::string>& arguments);

// What a qualification found, for the text and the HTML report alike.
namespace qualification {

struct File {
    std::string path;  // absolute
    std::uint64_t size = 0;
    std::string sha256;
};

struct Mismatch {
    long line = 0;  // in the table
    std::string inputs;
    std::string expected;
    std::string got;
};

struct FunctionResult {
    std::string name;
    long cases = 0;
    long mismatches = 0;
    std::vector<Mismatch> first;  // the first kShownMismatches
};

constexpr std::size_t kShownMismatches = 10;

// One run of the whole table, under one floating-point setting.
struct Run {
    std::string setting;  // empty where there is only one run
    std::vector<FunctionResult> functions;
    long mismatches() const;
};

struct Report {
    std::string time;  // UTC
    std::string program;
    File library;
    std::string crc;  // the eight digits, or what stands in their way
    bool crcVerifies = false;
    std::string processor;
    std::string system;
    File table;
    std::string tableVersion;
    bool tableReleased = false;  // the table this program was released with
    std::string releasedTable;   // that table: "version N, SHA-256 ..."
    std::vector<Run> runs;
    long mismatches() const;
};

std::string text(const Report& report);
std::string html(const Report& report);

}  // namespace qualification

}  // namespace tovrak3_cli

#endif
