// `qualify --summary RECORD.json... [--report FLEET.html]`: a fleet's
// records side by side, for an audit. One line a record (station, date,
// library SHA-256, result); a record whose library file or case table is
// not the one most records name is flagged, as is a failed one.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "failure.h"
#include "file_system.h"
#include "output_file.h"
#include "qualification_record.h"
#include "qualify.h"
#include "whole_file.h"

namespace tovrak3_cli {
namespace {

// Appended to both argument errors so each one shows the whole usage.
constexpr const char* kSummaryUsage = "usage: tovrak3-math qualify --summary RECORD.json... [--report FLEET.html]";

// The value most records hold; empty when two values are held equally often.
std::string majority(const std::vector<std::string>& values) {
    // Counts each distinct value in a std::map. max_element keeps the first highest count in key
    // order, and count_if then finds how many values share that count. So {a, a, b} gives a and
    // {a, b} gives empty. Callers pass at least one value, because run_summary refuses an empty
    // list.
    std::map<std::string, int> counts;
    for (const std::string& value : values) {
        ++counts[value];
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const long tied =
        std::count_if(counts.begin(), counts.end(), [&](const auto& entry) { return entry.second == most->second; });
    return tied > 1 ? std::string() : most->first;
}

// One record as listed, with the path it was read from and the flags the majority checks add.
struct Line {
    std::string path;
    qualification::Record record;
    std::vector<std::string> flags;
};

// Joins the parts with "; " and no trailing separator; no parts give an empty string.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) {
        out += (out.empty() ? "" : "; ") + part;
    }
    return out;
}

// When `library` or `table` is empty (a tie), the heading shows "none". Rows keep the order in
// which the records were named.
std::string fleet_html(const std::vector<Line>& lines, const std::string& library, const std::string& table) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<title>tovrak3_math qualification records</title>\n<style>\n";
    out += "body { font-family: \"DejaVu Sans\", Arial, sans-serif; font-size: 10pt; margin: 2em; }\n";
    out += "table { border-collapse: collapse; } th, td { border: 1px solid #777; padding: 2px 6px; }\n";
    out += ".bits { font-family: \"DejaVu Sans Mono\", monospace; word-break: break-all; }\n";
    out += ".flag { font-weight: bold; }\n@media print { body { margin: 0; } }\n</style>\n</head>\n<body>\n";
    out += "<h1>Qualification records of a fleet</h1>\n";
    out += "<p>The majority's library file: <span class=\"bits\">" +
           qualification::html_escaped(library.empty() ? "none" : library) +
           "</span>; case table: <span class=\"bits\">" + qualification::html_escaped(table.empty() ? "none" : table) +
           "</span>.</p>\n";
    out +=
        "<table>\n<tr><th>Station</th><th>Date (UTC)</th><th>Library SHA-256</th><th>Result</th><th>Flags</th>"
        "<th>Record</th></tr>\n";
    for (const Line& line : lines) {
        out += "<tr><td>" +
               qualification::html_escaped(line.record.station.empty() ? "not named" : line.record.station) +
               "</td><td>" + qualification::html_escaped(line.record.time) + "</td><td class=\"bits\">" +
               qualification::html_escaped(line.record.library.sha256) + "</td><td>" +
               qualification::html_escaped(line.record.result) + "</td><td class=\"flag\">" +
               qualification::html_escaped(joined(line.flags)) + "</td><td class=\"bits\">" +
               qualification::html_escaped(line.path) + "</td></tr>\n";
    }
    out += "</table>\n</body>\n</html>\n";
    return out;
}

}  // namespace

int run_summary(const std::vector<std::string>& arguments) {
    std::vector<std::string> paths;
    std::string reportPath;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--report") {
            // The argument after --report must exist and must be neither empty nor "-". --report
            // may stand anywhere among the records, and a later one replaces an earlier one.
            if (i + 1 == arguments.size() || arguments[i + 1].empty() || arguments[i + 1] == "-") {
                throw Failure("--report needs a file");
            }
            reportPath = arguments[++i];
        } else if (arguments[i].empty() || arguments[i][0] == '-') {
            throw Failure("qualify --summary: unknown option " + arguments[i] + " (" + kSummaryUsage + ")");
        } else {
            paths.push_back(arguments[i]);
        }
    }
    if (paths.empty()) {
        throw Failure(std::string("qualify --summary: no record named (") + kSummaryUsage + ")");
    }

    std::vector<Line> lines;
    std::vector<std::string> libraries;
    std::vector<std::string> tables;
    for (const std::string& path : paths) {
        // A record that cannot be read or parsed throws here, which stops the whole summary before
        // any flag, report or line is produced.
        lines.push_back({path, qualification::read_record(path, read_whole_file(path)), {}});
        libraries.push_back(lines.back().record.library.sha256);
        tables.push_back(lines.back().record.table.sha256);
    }
    const std::string library = majority(libraries);
    const std::string table = majority(tables);
    long flagged = 0;
    for (Line& line : lines) {
        // With a tie, `library` is empty. Every record whose digest is not empty then fails this
        // test and gets the "no library file is the majority's" flag.
        if (line.record.library.sha256 != library) {
            line.flags.push_back(library.empty() ? "no library file is the majority's"
                                                 : "library file differs from the majority's");
        }
        if (line.record.table.sha256 != table) {
            line.flags.push_back(table.empty() ? "no case table is the majority's"
                                               : "case table differs from the majority's");
        }
        // Only the exact result "PASS" counts as qualified.
        if (line.record.result != "PASS") {
            line.flags.push_back("not qualified");
        }
        // Counts records with at least one flag, not the flags themselves.
        flagged += line.flags.empty() ? 0 : 1;
    }

    if (!reportPath.empty()) {
        // Never over one of the records it reads.
        std::vector<FileIdentity> records;
        for (const std::string& path : paths) {
            // The error code is not examined; whatever identity status_of returns is handed to
            // OutputFile.
            int error = 0;
            records.push_back(status_of(path, error).identity);
        }
        OutputFile report(reportPath, records);
        report.write(fleet_html(lines, library, table));
        // The report is committed before any summary line is printed.
        report.commit();
    }
    for (const Line& line : lines) {
        const std::string station = line.record.station.empty() ? "(station not named)" : line.record.station;
        // The temporary from `joined` lives until the end of the full expression, so its c_str()
        // stays valid through the printf call.
        std::printf("%s  %s  %s  %s%s\n", station.c_str(), line.record.time.c_str(), line.record.library.sha256.c_str(),
                    line.record.result.c_str(), line.flags.empty() ? "" : ("  FLAGGED: " + joined(line.flags)).c_str());
    }
    std::printf("%ld records, %ld flagged\n", static_cast<long>(lines.size()), flagged);
    // Any flagged record, whether for a minority digest, a tie or a non-PASS result, makes the
    // exit status failed.
    return flagged == 0 ? kExitDone : kExitFailed;
}

}  // namespace tovrak3_cli
