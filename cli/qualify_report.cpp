// The qualify command's report, as text for the terminal and as one
// self-contained HTML page to print and file: no scripts, no styles or
// images from elsewhere, no links.
#include <cstdio>
#include <string>

#include "failure.h"
#include "qualify.h"

namespace tovrak3_cli {
namespace qualification {
namespace {

// Pads with spaces up to `width`; text already at or past `width` comes back unchanged, so a long
// function name pushes the later columns right instead of being cut. For example, padded("sin",
// 36) is "sin" followed by 33 spaces.
std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Right-aligns through the `%*ld` field width, so right(42, 8) is six spaces then "42"; a number
// wider than `width` simply takes more room. The 32-byte buffer holds any long at the widths used
// here, 8 and 12.
std::string right(long number, int width) {
    char digits[32];
    (void)std::snprintf(digits, sizeof digits, "%*ld", width, number);
    return digits;
}

// Only a verifying CRC gets the ", verifies" suffix; in every other case the text already held in
// report.crc is shown as it is.
std::string crc_line(const Report& report) {
    // Otherwise what stands in the way: "does not verify: carries ...",
    // "holds no identification text" (a library of another make).
    return report.crcVerifies ? report.crc + ", verifies" : report.crc;
}

// The no-branch names the table this program was released with, so the reader can see which one
// was expected.
std::string released_line(const Report& report) {
    return report.tableReleased ? "yes, the table this program was released with"
                                : "no; this program was released with table " + report.releasedTable;
}

// Escapes text for HTML content and attribute values.

std::string row(const std::string& name, const std::string& value, const char* valueClass = nullptr) {
    // Both the name and the value are escaped. `valueClass` is inserted into the attribute
    // unescaped, and the callers pass only the fixed names "bits" and "number" (through the
    // literal rows).
    return "<tr><th>" + html_escaped(name) + "</th><td" +
           (valueClass != nullptr ? std::string(" class=\"") + valueClass + "\"" : std::string()) + ">" +
           html_escaped(value) + "</td></tr>\n";
}

// Embedded in the page's own style element, so the page needs nothing from elsewhere. It defines
// the classes the markup uses: number, bits, pass, fail and sign. The print rules set A4 pages and
// keep headings, tables and rows from splitting across a page break.
constexpr const char* kStyle =
    R"(body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; margin: 2em; color: #000; }
h1 { font-size: 15pt; margin-bottom: 0.2em; }
h2 { font-size: 12pt; margin-top: 1.4em; border-bottom: 1px solid #000; }
table { border-collapse: collapse; margin: 0.4em 0; }
th, td { border: 1px solid #777; padding: 2px 6px; text-align: left; vertical-align: top; }
td.number { text-align: right; }
.bits { font-family: "DejaVu Sans Mono", monospace; word-break: break-all; }
.pass { font-weight: bold; }
.fail { font-weight: bold; text-decoration: underline; }
table.sign td { width: 14em; height: 2.2em; }
@page { size: A4; margin: 15mm; }
@media print { body { margin: 0; } h2, table, tr { break-inside: avoid; page-break-inside: avoid; } }
)";

// The files that differ from the release's list, as the verdict names them.
std::string differing_files(const Report& report) {
    // Builds the subject of the verdict's sum clause. Library only gives "the library file", both
    // give "the library file and the case table", and neither gives an empty string.
    std::string files;
    if (report.librarySum.outcome == SumOutcome::differs) {
        files = "the library file";
    }
    if (report.tableSum.outcome == SumOutcome::differs) {
        files += files.empty() ? "the case table" : " and the case table";
    }
    return files;
}

// Used for station and operator, which may be left unset.
std::string or_not_named(const std::string& text) { return text.empty() ? "not named" : text; }

}  // namespace

// Replaces the four characters &, <, > and ", and passes every other byte through, UTF-8 included.
// The apostrophe is left alone, which holds only because every attribute this code writes is
// double-quoted.
std::string html_escaped(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

std::string verdict(const Report& report) {
    const long cases = report.cases();
    const long mismatches = report.mismatches();
    // The run count is mentioned only when there is more than one run, for example ", in each of 2
    // runs".
    std::string runs = report.runs.size() > 1 ? ", in each of " + std::to_string(report.runs.size()) + " runs" : "";
    // The verb agrees with the subject. When both sums differ the outcomes are equal and the
    // clause reads "differ"; when only one differs it reads "differs", for example "; the case
    // table differs from the release's SHA256SUMS".
    const std::string sums = report.sumsDiffer()
                                 ? "; " + differing_files(report) + " differ" +
                                       (report.librarySum.outcome == report.tableSum.outcome ? "" : "s") +
                                       " from the release's SHA256SUMS"
                                 : "";
    // With no mismatches, the result is still FAIL when a sum differs. For example: "FAIL: all
    // 4000 cases match; the library file differs from the release's SHA256SUMS".
    if (mismatches == 0) {
        return (sums.empty() ? "PASS: all " : "FAIL: all ") + std::to_string(cases) + " cases match" + runs + sums;
    }
    // Mismatches take singular or plural, for example "FAIL: 1 case differs (of 4000 cases, in
    // each of 2 runs)".
    return "FAIL: " + std::to_string(mismatches) + (mismatches == 1 ? " case differs" : " cases differ") + " (of " +
           std::to_string(cases) + " cases" + runs + ")" + sums;
}

// Labels are padded to a fixed 15-character column. The release lines and the SHA256SUMS path
// appear only when a sums file was given, that is, when sumsPath is not empty.
std::string text(const Report& report) {
    std::string out;
    out += report.program + " qualify, " + report.time + "\n";
    out += "Program        " + report.programFile.path + "\n";
    out += "  SHA-256      " + report.programFile.sha256 + "\n";
    out += "Station        " + or_not_named(report.station) + "\n";
    out += "Operator       " + or_not_named(report.operatorName) + "\n";
    out += "Library file   " + report.library.path + "\n";
    out += "  size         " + std::to_string(report.library.size) + " bytes\n";
    out += "  SHA-256      " + report.library.sha256 + "\n";
    out += "  CRC-32       " + crc_line(report) + "\n";
    if (!report.sumsPath.empty()) {
        out += "  release      " + sum_text(report.librarySum) + "\n";
    }
    out += "Processor      " + report.processor + "\n";
    out += "  model        " + report.processorModel + "\n";
    out += "System         " + report.system + "\n";
    out += "C library      " + report.cLibrary + "\n";
    out += "Case table     " + report.table.path + "\n";
    out += "  version      " + report.tableVersion + "\n";
    out += "  size         " + std::to_string(report.table.size) + " bytes\n";
    out += "  SHA-256      " + report.table.sha256 + "\n";
    out += "  released     " + released_line(report) + "\n";
    if (!report.sumsPath.empty()) {
        out += "  release      " + sum_text(report.tableSum) + "\n";
        out += "SHA256SUMS     " + report.sumsPath + "\n";
    }
    for (const Run& run : report.runs) {
        out += "\n";
        if (!run.setting.empty()) {
            out += "Run at " + run.setting + "\n";
        }
        // The header uses the same 36/8/12 widths as the rows below it, so the columns line up.
        out += "  " + padded("Function", 36) + "   Cases  Mismatches\n";
        // The case total is summed here from the functions, while the mismatch total comes from
        // run.mismatches().
        long cases = 0;
        for (const FunctionResult& function : run.functions) {
            out += "  " + padded(function.name, 36) + right(function.cases, 8) + right(function.mismatches, 12) + "\n";
            cases += function.cases;
        }
        out += "  " + padded("all four", 36) + right(cases, 8) + right(run.mismatches(), 12) + "\n";
        for (const FunctionResult& function : run.functions) {
            // A function whose `first` list is empty gets no detail block. The count printed is
            // the size of `first`, the mismatches kept, which need not be all of that function's
            // mismatches.
            if (function.first.empty()) {
                continue;
            }
            out += "  First " + std::to_string(function.first.size()) + " mismatches of " + function.name + ":\n";
            for (const Mismatch& mismatch : function.first) {
                out += "    table line " + std::to_string(mismatch.line) + ": " + mismatch.inputs + "\n";
                out += "      expected " + mismatch.expected + "\n";
                out += "      got      " + mismatch.got + "\n";
            }
        }
    }
    // The acceptance rule comes first and the verdict last, so the verdict closes the report.
    out += "\nAcceptance: " + std::string(kAcceptance) + "\n";
    out += "\n" + verdict(report) + "\n";
    return out;
}

std::string html(const Report& report) {
    // The pass/fail styling follows exitStatus() rather than the verdict text.
    const bool pass = report.exitStatus() == kExitDone;
    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Every string taken from the report is passed through html_escaped before it enters the page,
    // here and below.
    out += "<title>tovrak3_math qualification " + html_escaped(report.time) + "</title>\n";
    out += "<style>\n" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
    out += "<h1>Qualification of a tovrak3_math library file</h1>\n";
    out += "<p>Run " + html_escaped(report.time) + " by " + html_escaped(report.program) + " qualify.</p>\n";
    // The verdict paragraph gets class "pass" (bold) or "fail" (bold and underlined).
    out += std::string("<p class=\"") + (pass ? "pass" : "fail") + "\">" + html_escaped(verdict(report)) + "</p>\n";
    out += "<p>Acceptance: " + html_escaped(kAcceptance) + "</p>\n";

    out += "<h2>Qualification</h2>\n<table>\n";
    out += row("Station", or_not_named(report.station));
    out += row("Operator", or_not_named(report.operatorName));
    out += row("Program", report.program);
    out += row("Program file", report.programFile.path, "bits");
    out += row("Program SHA-256", report.programFile.sha256, "bits");
    if (!report.sumsPath.empty()) {
        out += row("SHA256SUMS", report.sumsPath, "bits");
    }
    out += "</table>\n";

    out += "<h2>Library file</h2>\n<table>\n";
    out += row("Path", report.library.path, "bits");
    out += row("Size", std::to_string(report.library.size) + " bytes");
    out += row("SHA-256", report.library.sha256, "bits");
    out += row("CRC-32", crc_line(report), "bits");
    if (!report.sumsPath.empty()) {
        out += row("Release", sum_text(report.librarySum), "bits");
    }
    out += "</table>\n";

    out += "<h2>Station</h2>\n<table>\n";
    out += row("Processor", report.processor);
    out += row("Processor model", report.processorModel);
    out += row("System", report.system);
    out += row("C library", report.cLibrary);
    out += "</table>\n";

    out += "<h2>Case table</h2>\n<table>\n";
    out += row("Path", report.table.path, "bits");
    out += row("Version", report.tableVersion);
    out += row("Size", std::to_string(report.table.size) + " bytes");
    out += row("SHA-256", report.table.sha256, "bits");
    out += row("Released", released_line(report));
    if (!report.sumsPath.empty()) {
        out += row("Release", sum_text(report.tableSum), "bits");
    }
    out += "</table>\n";

    for (const Run& run : report.runs) {
        // The run's setting is added to the heading only when it is set.
        out += "<h2>Results" + (run.setting.empty() ? std::string() : ": " + html_escaped(run.setting)) + "</h2>\n";
        out += "<table>\n<tr><th>Function</th><th>Cases</th><th>Mismatches</th></tr>\n";
        long cases = 0;
        for (const FunctionResult& function : run.functions) {
            out += "<tr><td>" + html_escaped(function.name) + "</td><td class=\"number\">" +
                   std::to_string(function.cases) + "</td><td class=\"number\">" + std::to_string(function.mismatches) +
                   "</td></tr>\n";
            cases += function.cases;
        }
        // The totals row uses th cells, with the same recomputed case sum as in the text form.
        out += "<tr><th>all four</th><th class=\"number\">" + std::to_string(cases) + "</th><th class=\"number\">" +
               std::to_string(run.mismatches()) + "</th></tr>\n</table>\n";
        for (const FunctionResult& function : run.functions) {
            if (function.first.empty()) {
                continue;
            }
            // The count printed is the size of `first`, as in the text form.
            out += "<p>First " + std::to_string(function.first.size()) + " mismatches of " +
                   html_escaped(function.name) + ":</p>\n";
            out += "<table>\n<tr><th>Table line</th><th>Inputs</th><th>Expected</th><th>Got</th></tr>\n";
            for (const Mismatch& mismatch : function.first) {
                out += "<tr><td class=\"number\">" + std::to_string(mismatch.line) + "</td><td class=\"bits\">" +
                       html_escaped(mismatch.inputs) + "</td><td class=\"bits\">" + html_escaped(mismatch.expected) +
                       "</td><td class=\"bits\">" + html_escaped(mismatch.got) + "</td></tr>\n";
            }
            out += "</table>\n";
        }
    }

    // A sign-off table for paper. The operator's name is prefilled, empty when none was given,
    // unlike the "not named" rows above. Date and signature cells are left blank for handwriting,
    // and class "sign" gives them width and height.
    out += "<h2>Review</h2>\n<table class=\"sign\">\n";
    out += "<tr><th>Performed by</th><td>" + html_escaped(report.operatorName) +
           "</td><th>Date</th><td></td><th>Signature</th><td></td></tr>\n";
    out += "<tr><th>Reviewed by</th><td></td><th>Date</th><td></td><th>Signature</th><td></td></tr>\n";
    out += "</table>\n</body>\n</html>\n";
    return out;
}

}  // namespace qualification
}  // namespace tovrak3_cli
