/*
 * Writes a qualification report as an indented JSON record with its keys in a fixed order, and
 * reads back a few fields from such a record. record_json gathers per-function results, totals,
 * the files examined and the verdict. read_record checks the format name and version, then takes
 * time, station, library, table and result. A missing member or wrong type while reading becomes a
 * Failure naming the path.
 */
#include "qualification_record.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <nlohmann/json.hpp>

#include "failure.h"

namespace tovrak3_cli {
namespace qualification {
namespace {

using nlohmann::ordered_json;

// Empty text is written as JSON null, so an unset station or operator appears as null rather than
// "".
ordered_json optional_text(const std::string& text) { return text.empty() ? ordered_json() : ordered_json(text); }

const char* outcome_name(SumOutcome outcome) {
    switch (outcome) {
        case SumOutcome::matches:
            return "matches";
        case SumOutcome::absent:
            return "absent";
        case SumOutcome::differs:
            return "differs";
    }
    return "";
}

// listed_sha256 is null when the outcome is absent, since there is no listed sum to show.
ordered_json sum_json(const SumCheck& check) {
    return {{"outcome", outcome_name(check.outcome)},
            {"listed_sha256", check.outcome == SumOutcome::absent ? ordered_json() : ordered_json(check.listed)}};
}

// A run's case count is summed here from its functions, while its mismatch count comes from
// run.mismatches().
ordered_json run_json(const Run& run) {
    ordered_json functions = ordered_json::array();
    long cases = 0;
    for (const FunctionResult& function : run.functions) {
        ordered_json first = ordered_json::array();
        std::transform(function.first.begin(), function.first.end(), std::back_inserter(first),
                       [](const Mismatch& mismatch) {
                           return ordered_json{{"table_line", mismatch.line},
                                               {"inputs", mismatch.inputs},
                                               {"expected", mismatch.expected},
                                               {"got", mismatch.got}};
                       });
        functions.push_back({{"name", function.name},
                             {"cases", function.cases},
                             {"mismatches", function.mismatches},
                             {"first_mismatches", first}});
        cases += function.cases;
    }
    return {{"setting", optional_text(run.setting)},
            {"cases", cases},
            {"mismatches", run.mismatches()},
            {"functions", functions}};
}

// Throws std::invalid_argument, also when `object` is not an object at all; read_record turns it
// into a Failure naming the file.
const ordered_json& member(const ordered_json& object, const char* name) {
    if (!object.is_object() || !object.contains(name)) {
        throw std::invalid_argument(std::string("no \"") + name + "\"");
    }
    return object.at(name);
}

std::string text_member(const ordered_json& object, const char* name) {
    const ordered_json& value = member(object, name);
    if (!value.is_string()) {
        throw std::invalid_argument(std::string("\"") + name + "\" is not a text");
    }
    return value.get<std::string>();
}

}  // namespace

std::string record_json(const Report& report) {
    ordered_json runs = ordered_json::array();
    std::transform(report.runs.begin(), report.runs.end(), std::back_inserter(runs), run_json);
    // The table version is written as a number through std::stoi; "result" is PASS only when the
    // exit status equals kExitDone.
    const ordered_json record = {
        {"format", kRecordFormat},
        {"format_version", kRecordFormatVersion},
        {"time_utc", utc_time(report.when, "%Y-%m-%dT%H:%M:%SZ")},
        {"program",
         {{"version", report.program}, {"path", report.programFile.path}, {"sha256", report.programFile.sha256}}},
        {"station", optional_text(report.station)},
        {"operator", optional_text(report.operatorName)},
        {"library",
         {{"path", report.library.path},
          {"size", report.library.size},
          {"sha256", report.library.sha256},
          {"crc32", report.crc},
          {"crc32_verifies", report.crcVerifies}}},
        {"table",
         {{"path", report.table.path},
          {"size", report.table.size},
          {"sha256", report.table.sha256},
          {"version", std::stoi(report.tableVersion)},
          {"released", report.tableReleased}}},
        {"processor", report.processor},
        {"processor_model", report.processorModel},
        {"system", report.system},
        {"c_library", report.cLibrary},
        {"sums", report.sumsPath.empty() ? ordered_json()
                                         : ordered_json{{"path", report.sumsPath},
                                                        {"library", sum_json(report.librarySum)},
                                                        {"table", sum_json(report.tableSum)}}},
        {"acceptance", kAcceptance},
        {"runs", runs},
        {"cases", report.cases()},
        {"mismatches", report.mismatches()},
        {"result", report.exitStatus() == kExitDone ? "PASS" : "FAIL"},
        {"verdict", verdict(report)},
        {"exit_status", report.exitStatus()},
    };
    // Paths are bytes: any that are not UTF-8 are written with U+FFFD.
    return record.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

Record read_record(const std::string& path, const std::string& bytes) {
    // Parses without exceptions: text that is not JSON comes back marked as discarded.
    const ordered_json json = ordered_json::parse(bytes, nullptr, false);
    if (json.is_discarded()) {
        throw Failure(path + ": not a qualification record (not JSON)");
    }
    try {
        if (text_member(json, "format") != kRecordFormat) {
            throw std::invalid_argument("\"format\" is not \"" + std::string(kRecordFormat) + "\"");
        }
        // A wrong or non-integer version is its own Failure, showing the version as written; being
        // a Failure, it passes the catch below unchanged.
        const ordered_json& version = member(json, "format_version");
        if (!version.is_number_integer() || version.get<long>() != kRecordFormatVersion) {
            throw Failure(path + ": a record of format version " + version.dump() + "; this program reads " +
                          std::to_string(kRecordFormatVersion));
        }
        Record record;
        record.time = text_member(json, "time_utc");
        // station must be present but may be null or any other non-text, which reads as empty.
        const ordered_json& station = member(json, "station");
        record.station = station.is_string() ? station.get<std::string>() : std::string();
        // Only path and sha256 of the library and table are read back.
        record.library = {text_member(member(json, "library"), "path"), text_member(member(json, "library"), "sha256")};
        record.table = {text_member(member(json, "table"), "path"), text_member(member(json, "table"), "sha256")};
        record.result = text_member(json, "result");
        return record;
    } catch (const std::invalid_argument& problem) {
        throw Failure(path + ": not a qualification record (" + problem.what() + ")");
    }
}

}  // namespace qualification
}  // namespace tovrak3_cli
