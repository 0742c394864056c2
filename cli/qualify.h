// `tovrak3-math qualify [LIBRARY] [--table FILE] [--report FILE.html]
// [--record FILE.json] [--station NAME] [--operator NAME] [--sums SHA256SUMS]`:
// proves a library file on the station that uses it. Every case of the
// shared table runs through the file's four exports in this process, and a
// report names the file (path, size, SHA-256, CRC-32), the processor, the
// system, the table and the cases that differ; the record holds the same
// for a program to read.
//
// Exit 0: every case matches (and no file differs from the release's
// SHA256SUMS); 1: some case or file differs; 2: it cannot run (not a
// library, a missing export, no table or a damaged one), one line on stderr.
//
// `qualify --recheck RECORD.json` and `qualify --summary RECORD.json...`
// work from records alone (qualify_recheck.cpp, qualify_summary.cpp).
#ifndef TOVRAK3_CLI_QUALIFY_H
#define TOVRAK3_CLI_QUALIFY_H

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace tovrak3_cli {

// The command; `arguments` are those after the word "qualify".
int run_qualify(const std::vector<std::string>& arguments);

// `qualify --recheck RECORD.json`: whether the files a record names are
// still the ones qualified. `arguments` are those after "--recheck".
int run_recheck(const std::vector<std::string>& arguments);

// `qualify --summary RECORD.json... [--report FLEET.html]`: one line a
// record, stations whose library or table is not the majority's flagged.
int run_summary(const std::vector<std::string>& arguments);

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

// How a file stands against the release's SHA256SUMS, by its file name.
enum class SumOutcome { matches, absent, differs };

struct SumCheck {
    SumOutcome outcome = SumOutcome::absent;
    std::string listed;  // the digest the list names, where it differs
};

struct Report {
    std::time_t when = 0;
    std::string time;  // UTC, "2026-12-13 15:43:00 UTC"
    std::string program;
    File programFile;
    std::string station;  // empty when not named
    std::string operatorName;
    File library;
    std::string crc;  // the eight digits, or what stands in their way
    bool crcVerifies = false;
    std::string processor;
    std::string processorModel;
    std::string system;
    std::string cLibrary;
    File table;
    std::string tableVersion;
    bool tableReleased = false;  // the table this program was released with
    std::string releasedTable;   // that table: "version N, SHA-256 ..."
    std::vector<Run> runs;
    std::string sumsPath;  // empty without --sums
    SumCheck librarySum;
    SumCheck tableSum;
    long mismatches() const;
    long cases() const;  // of one run
    bool sumsDiffer() const;
    int exitStatus() const;
};

// The rule the report applies, in one sentence.
extern const char* const kAcceptance;

std::string sum_text(const SumCheck& check);

// TEXT with &, <, > and " as HTML entities, for the page and the fleet's report.
std::string html_escaped(const std::string& text);
// WHEN in UTC, by a strftime FORMAT ("%Y-%m-%d %H:%M:%S UTC" for people,
// "%Y-%m-%dT%H:%M:%SZ" for the record).
std::string utc_time(std::time_t when, const char* format);

std::string text(const Report& report);
std::string html(const Report& report);
// "PASS: all N cases match", or "FAIL: ..." with what differs.
std::string verdict(const Report& report);

}  // namespace qualification

}  // namespace tovrak3_cli

#endif
