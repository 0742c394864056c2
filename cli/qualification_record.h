// The qualification record: what the report holds, as JSON for a program to
// file, compare and re-check. Its fields are documented on the
// qualification page (docs/qualification.md); kRecordFormatVersion names
// their layout and is raised whenever a field changes meaning or goes away.
#ifndef TOVRAK3_CLI_QUALIFICATION_RECORD_H
#define TOVRAK3_CLI_QUALIFICATION_RECORD_H

#include <string>

#include "qualify.h"

namespace tovrak3_cli {
namespace qualification {

constexpr const char* kRecordFormat = "tovrak3-math qualification record";
constexpr int kRecordFormatVersion = 1;

std::string record_json(const Report& report);

// What --recheck and --summary read back of a record.
struct RecordedFile {
    std::string path;
    std::string sha256;
};

struct Record {
    std::string time;  // as the record names it, "2026-12-13T15:43:00Z"
    std::string station;
    RecordedFile library;
    RecordedFile table;
    std::string result;  // "PASS" or "FAIL"
};

// The record in `bytes`; Failure naming `path` when it is not one this
// program reads.
Record read_record(const std::string& path, const std::string& bytes);

}  // namespace qualification
}  // namespace tovrak3_cli

#endif
