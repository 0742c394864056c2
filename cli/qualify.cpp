// The qualify command: loads a library file, runs the shared table through
// its exports in this process and reports what it found, as text, as a page
// to sign and as a record (qualification_record.cpp). Everything that can
// stop the run (arguments, the file, its exports, the table, the report's
// place) is settled before a line of the report is printed, so a run that
// cannot judge says so in one line and never looks like a report.
#include "qualify.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <numeric>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/utsname.h>
#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif
#endif

#include "case_runner.h"
#include "case_table.h"
#include "exact_bits.h"
#include "failure.h"
#include "file_system.h"
#include "fp_control.h"
#include "library_file.h"
#include "library_loader.h"
#include "output_file.h"
#include "qualification_record.h"
#include "release_sums.h"
#include "released_table.h"
#include "sha256.h"
#include "table_file.h"
#include "whole_file.h"

namespace tovrak3_cli {
namespace {

using case_table::Case;
using case_table::Kind;

constexpr const char* kTableName = "shared_cases.txt";

// Only a regular file counts. The error that status_of fills in is never read, so a path that
// cannot be examined is simply skipped as a candidate.
bool is_file(const std::string& path) {
    int error = 0;
    return status_of(path, error).kind == FileKind::regular;
}

// Size and digest come from the bytes the caller has already read, so they describe exactly what
// was parsed or loaded rather than a second read of the file. The path is made absolute for the
// report and the record.
qualification::File describe(const std::string& path, const std::string& bytes) {
    qualification::File file;
    file.path = absolute_path(path);
    file.size = bytes.size();
    file.sha256 = sha256::hexDigest(bytes.data(), bytes.size());
    return file;
}

// The table of the program's own package: share/tovrak3-math/ beside bin/,
// else beside the program (the Windows ZIP's layout, and the build tree,
// where the build puts a copy there), else one folder up (a Python package
// holding the program in a folder of its own).
std::string default_table() {
    // An empty folder means program_folder could not find it. There is then no place to search, so
    // the caller is told to name the table.
    const std::string folder = program_folder();
    if (folder.empty()) {
        throw Failure("the program's own folder is not known; name the table with --table");
    }
    // Either separator counts, so the package is the folder's parent. For example, "/opt/t/bin"
    // gives "/opt/t"; a folder with no separator gives ".".
    const std::size_t cut = folder.find_last_of("/\\");
    const std::string package = cut == std::string::npos ? std::string(".") : folder.substr(0, cut);
#if defined(_WIN32)
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    // The order sets precedence, and the first regular file wins. For folder "/opt/t/bin" the
    // candidates are /opt/t/share/tovrak3-math/shared_cases.txt, then /opt/t/bin/shared_cases.txt,
    // then /opt/t/shared_cases.txt.
    const std::string candidates[] = {
        package + separator + "share" + separator + "tovrak3-math" + separator + kTableName,
        folder + separator + kTableName, package + separator + kTableName};
    const auto* const found = std::find_if(std::begin(candidates), std::end(candidates),
                                           [](const std::string& candidate) { return is_file(candidate); });
    if (found != std::end(candidates)) {
        return *found;
    }
    // Every candidate is named, so the one-line failure shows where each of the three layouts was
    // looked for.
    throw Failure("no case table: tried " + candidates[0] + ", " + candidates[1] + " and " + candidates[2] +
                  "; name one with --table");
}

// The table, proved whole, or Failure naming the file and why it is refused.
case_table::Table parse_table(const std::string& path, const std::string& bytes) {
    try {
        return case_table::read(bytes);
    } catch (const case_table::TableError& error) {
        // A line number is added only when the table error carries one above zero. This gives
        // "path:12: why" or "path: why".
        const std::string line = error.line() > 0 ? ":" + std::to_string(error.line()) : "";
        throw Failure(path + line + ": " + error.what());
    }
}

// The export each kind calls, as listed in the report. A value outside the four kinds gets an
// empty name.
const char* export_name(Kind kind) {
    switch (kind) {
        case Kind::translate:
            return "tovrak3Math_translateResults";
        case Kind::translateFloat:
            return "tovrak3Math_translateResultsFloat";
        case Kind::abs:
            return "tovrak3Math_povCheckValueAbs";
        case Kind::proc:
            return "tovrak3Math_povCheckValueProc";
    }
    return "";
}

// A binary64 as its bits and its shortest decimal: "3ff8000000000000 (1.5)".
std::string value(uint64_t bits) {
    const double number = exact_bits::doubleFromBits(bits);
    char text[64];
    // The hex part is always 16 digits plus " (", so length is 18. to_chars then writes the
    // shortest decimal that round-trips, which fits well inside the remaining space. The last two
    // bytes are never handed to it.
    const int length = std::snprintf(text, sizeof text, "%016llx (", static_cast<unsigned long long>(bits));
    auto* const end = std::to_chars(text + length, text + sizeof text - 2, number).ptr;
    return std::string(text, end) + ")";
}

std::string value32(uint64_t bits) {
    // Only the low 32 bits are used, printed as 8 hex digits. For example, 3fc00000 becomes
    // "3fc00000 (1.5)".
    const float number = exact_bits::floatFromBits(static_cast<uint32_t>(bits));
    char text[48];
    const int length = std::snprintf(text, sizeof text, "%08x (", static_cast<unsigned>(bits));
    auto* const end = std::to_chars(text + length, text + sizeof text - 2, number).ptr;
    return std::string(text, end) + ")";
}

// Only the inputs a kind uses are shown, in its own width. The code word is printed as at least
// four hex digits, so 0x12 reads "0012".
std::string inputs_of(const Case& c) {
    char code[16];
    (void)std::snprintf(code, sizeof code, "%04x", static_cast<unsigned>(c.code));
    switch (c.kind) {
        case Kind::translate:
            return "fullScale " + value(c.input[0]) + ", code word " + code;
        case Kind::translateFloat:
            return "fullScale " + value32(c.input[0]) + ", code word " + code;
        case Kind::abs:
            return "measured " + value(c.input[0]) + ", reference " + value(c.input[1]) + ", tolerance " +
                   value(c.input[2]);
        case Kind::proc:
            return "normValue " + value(c.input[0]) + ", reference " + value(c.input[1]) + ", measured " +
                   value(c.input[2]) + ", tolerance " + value(c.input[3]);
    }
    return std::string();
}

// Renders either an expected or a returned case, in the same form, so the two lines of a mismatch
// can be read side by side.
std::string results_of(const Case& c) {
    switch (c.kind) {
        case Kind::translate:
            return "result " + value(c.result);
        case Kind::translateFloat:
            return "result " + value32(c.result);
        case Kind::abs:
            return "verdict " + std::to_string(c.verdict) + ", deviation " + value(c.result);
        case Kind::proc:
            return "verdict " + std::to_string(c.verdict) + ", tolerance text \"" + c.toleranceText +
                   "\", deviation text \"" + c.deviationText + "\"";
    }
    return std::string();
}

qualification::Run run_table(const Library& library, const case_table::Table& table, const std::string& setting) {
    const case_runner::Exports exports = {library.translateResults, library.translateResultsFloat,
                                          library.povCheckValueAbs, library.povCheckValueProc};
    qualification::Run run;
    run.setting = setting;
    // functions is later indexed by static_cast<size_t>(c.kind). That index is right only while
    // these four kinds are pushed in the order of their enum values.
    for (const Kind kind : {Kind::translate, Kind::translateFloat, Kind::abs, Kind::proc}) {
        run.functions.push_back({export_name(kind), 0, 0, {}});
    }
    // The modes are read once, before any case. Each call is compared against this state, not
    // against the one left by the case before it.
    const fp_control::State before = fp_control::current();
    for (const auto& [line, c] : table.cases) {
        qualification::FunctionResult& function = run.functions[static_cast<std::size_t>(c.kind)];
        ++function.cases;
        const Case got = case_runner::run(exports, c);
        const fp_control::State after = fp_control::current();
        std::string gotText;
        // A change of floating-point modes counts as a mismatch even when the results match. The
        // modes are restored so that later cases run under the same modes as the first.
        if (!fp_control::sameModes(before, after)) {
            char modes[128];
            (void)std::snprintf(
                modes, sizeof modes,
                "; and the call changed the floating-point modes (x87 %04x to %04x, MXCSR %08x to %08x)",
                before.x87ControlWord, after.x87ControlWord, static_cast<unsigned>(before.mxcsr),
                static_cast<unsigned>(after.mxcsr));
            gotText = results_of(got) + modes;
            fp_control::restore(before);
        } else if (case_table::format(got) != case_table::format(c)) {
            gotText = results_of(got);
        } else {
            continue;
        }
        // Every mismatch is counted, but only the first kShownMismatches keep their detail. With
        // 12 mismatches, for example, the count is 12 and first holds 10 entries.
        if (++function.mismatches <= static_cast<long>(qualification::kShownMismatches)) {
            function.first.push_back({line, inputs_of(c), results_of(c), gotText});
        }
    }
    return run;
}

// Every path pushes at least one run, which Report::cases relies on when it reads runs.front().
std::vector<qualification::Run> run_all(const Library& library, const case_table::Table& table) {
    std::vector<qualification::Run> runs;
#if defined(__i386__)
    // 32-bit x86: once at the precision the process started with, once at
    // 53 bits as a host built with Microsoft's compiler runs.
    const fp_control::State start = fp_control::current();
    runs.push_back(run_table(
        library, table,
        "x87 precision " + std::to_string(fp_control::x87PrecisionBits(start)) + " bits, as this process started"));
    // The second run's label reads the precision back from the modes actually in force, rather
    // than assuming 53. The start state is restored afterwards, so the rest of the program runs as
    // it began.
    fp_control::setX87Precision53();
    runs.push_back(run_table(library, table,
                             "x87 precision " + std::to_string(fp_control::x87PrecisionBits(fp_control::current())) +
                                 " bits, as hosts built with Microsoft's compiler run"));
    fp_control::restore(start);
#else
    // Without a second setting the single run's setting stays empty, which the Run field marks as
    // "only one run".
    runs.push_back(run_table(library, table, std::string()));
#endif
    return runs;
}

// The processor this program was built for.
const char* program_processor() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__i386__)
    return "x86 (32-bit)";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__arm__)
    return "arm (32-bit)";
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
    return "ppc64le";
#elif defined(__s390x__)
    return "s390x";
#elif defined(__riscv) && __riscv_xlen == 64
    return "riscv64";
#else
    return "unknown";
#endif
}

#if defined(_WIN32)
std::string processor() {
    SYSTEM_INFO info{};
    // The native call reports the machine's architecture even for a 32-bit process under
    // emulation. The program's own target is added separately at the end.
    GetNativeSystemInfo(&info);
    const char* machine = "unknown";
    switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_AMD64:
            machine = "x86_64";
            break;
        case PROCESSOR_ARCHITECTURE_INTEL:
            machine = "x86";
            break;
        case PROCESSOR_ARCHITECTURE_ARM64:
            machine = "arm64";
            break;
        default:
            break;
    }
    std::string text = machine;
    const char* identifier = std::getenv("PROCESSOR_IDENTIFIER");
    if (identifier != nullptr && *identifier != '\0') {
        text += std::string(", ") + identifier;
    }
    return text + "; this program built for " + program_processor();
}

std::string system_name() {
    std::string text = "Windows";
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll != nullptr) {
        using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
        // Looked up by name: the documented way to reach it without a manifest.
        const auto getVersion =
            reinterpret_cast<GetVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
        OSVERSIONINFOW version{};
        version.dwOSVersionInfoSize = sizeof version;
        // A return of 0 is success for this call. Otherwise the text stays plain "Windows".
        if (getVersion != nullptr && getVersion(&version) == 0) {
            text += " " + std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) +
                    " build " + std::to_string(version.dwBuildNumber);
        }
        using WineVersion = const char*(CDECL*)();
        const auto wineVersion =
            reinterpret_cast<WineVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")));
        // This export is found in ntdll only under Wine, so its presence alone marks a Wine host.
        if (wineVersion != nullptr) {
            text += std::string(" (under Wine ") + wineVersion() + ")";
        }
    }
    return text;
}
std::string processor_model() {
    const char* identifier = std::getenv("PROCESSOR_IDENTIFIER");
    return identifier != nullptr && *identifier != '\0' ? identifier : "not named by the system";
}

// The C library the program runs with: Windows' own (msvcrt.dll), the
// system's build.
std::string c_library() { return "msvcrt.dll of " + system_name(); }
#else
// The model as /proc/cpuinfo names it ("model name", x86), else its
// "Hardware" or "cpu" line where other processors give one.
std::string processor_model() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        // For each line the keys are tried in order, and the first match in the file wins. The tab
        // in "cpu\t" keeps lines such as "cpu family" or "cpu MHz" from matching. The value is
        // whatever follows ": ".
        for (const char* key : {"model name", "Hardware", "cpu\t", "uarch"}) {
            if (line.compare(0, std::strlen(key), key) == 0 && line.find(": ") != std::string::npos) {
                return line.substr(line.find(": ") + 2);
            }
        }
    }
    return "not named by the system";
}

std::string c_library() {
#if defined(__GLIBC__)
    return std::string("glibc ") + gnu_get_libc_version();
#else
    return "not glibc (its version unknown)";
#endif
}

std::string processor() {
    struct utsname names {};
    std::string text = uname(&names) == 0 ? names.machine : "unknown";
    // The model, on x86, where /proc/cpuinfo names it. Elsewhere that file
    // says little, and under an emulator it tells of the host.
    const bool x86 = text == "x86_64" || (text.size() == 4 && text[0] == 'i' && text.compare(2, 2, "86") == 0);
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (x86 && std::getline(cpuinfo, line)) {
        if (line.compare(0, 10, "model name") == 0 && line.find(':') != std::string::npos) {
            // The +2 skips the colon and the space that follows it in cpuinfo's "key\t: value"
            // lines.
            text += ", " + line.substr(line.find(':') + 2);
            break;
        }
    }
    return text + "; this program built for " + program_processor();
}

std::string system_name() {
    struct utsname names {};
    if (uname(&names) != 0) {
        return "unknown";
    }
    return std::string(names.sysname) + " " + names.release + " " + names.version;
}
#endif

// An output file, whole or not at all (a temporary file, then a rename),
// never one of the files it reports on. Committed by the caller, once
// every output has been written.
std::unique_ptr<OutputFile> prepared_output(const std::string& path, const std::string& contents,
                                            const std::vector<std::string>& inputs) {
    // The identities of the input files are gathered so that OutputFile can recognise an output
    // path that names one of them.
    std::vector<FileIdentity> identities;
    for (const std::string& input : inputs) {
        int error = 0;
        identities.push_back(status_of(input, error).identity);
    }
    auto output = std::make_unique<OutputFile>(path, identities);
    // The contents are written now; nothing replaces the named file until the caller calls commit.
    output->write(contents);
    return output;
}

// The program's own file, to name it by its SHA-256.
qualification::File program_file() {
    const std::string path = program_path();
    // An unknown program path gives a placeholder with size 0 instead of a failure, so the report
    // still goes out.
    if (path.empty()) {
        return {"not known", 0, "not known"};
    }
    const std::string bytes = read_whole_file(path);
    return describe(path, bytes);
}

constexpr std::size_t kNameLimit = 100;

// A station's or an operator's name: one line of printable text, at most
// kNameLimit bytes, as it goes into the page and the record.
std::string checked_name(const std::string& option, const std::string& name) {
    if (name.empty() || name.size() > kNameLimit) {
        throw Failure(option + " needs a name of 1 to " + std::to_string(kNameLimit) + " bytes");
    }
    for (const char ch : name) {
        const auto byte = static_cast<unsigned char>(ch);
        // Bytes below 0x20 (tab and newline among them) and 0x7f are refused. Bytes from 0x80 up
        // pass, so a UTF-8 name within 100 bytes is accepted.
        if (byte < 0x20 || byte == 0x7f) {
            throw Failure(option + ": the name must be one line without control characters");
        }
    }
    return name;
}

constexpr const char* kUsage =
    "usage: tovrak3-math qualify [LIBRARY] [--table FILE] [--report FILE.html] [--record FILE.json] "
    "[--station NAME] [--operator NAME] [--sums SHA256SUMS] | qualify --recheck RECORD.json | "
    "qualify --summary RECORD.json... [--report FLEET.html]";

struct Options {
    std::string library;
    std::string table;
    std::string report;
    std::string record;
    std::string station;
    std::string operatorName;
    std::string sums;
};

Options parse_options(const std::vector<std::string>& arguments) {
    Options options;
    const std::pair<const char*, std::string*> valued[] = {
        {"--table", &options.table},     {"--report", &options.report},         {"--record", &options.record},
        {"--station", &options.station}, {"--operator", &options.operatorName}, {"--sums", &options.sums}};
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto* const option = std::find_if(std::begin(valued), std::end(valued),
                                                [&](const auto& entry) { return argument == entry.first; });
        if (option != std::end(valued)) {
            const bool isName = argument == "--station" || argument == "--operator";
            // A file option refuses an empty or "-" value. A name option takes whatever comes next
            // and leaves the check to checked_name, so "--station --table" takes "--table" as the
            // name.
            if (i + 1 == arguments.size() || (!isName && (arguments[i + 1].empty() || arguments[i + 1] == "-"))) {
                throw Failure(argument + (isName ? " needs a name" : " needs a file"));
            }
            *option->second = isName ? checked_name(argument, arguments[++i]) : arguments[++i];
        } else if (!argument.empty() && argument[0] == '-') {
            throw Failure("qualify: unknown option " + argument + " (" + kUsage + ")");
        } else if (options.library.empty() && !argument.empty()) {
            options.library = argument;
        } else {
            throw Failure(std::string("qualify: one library file at most (") + kUsage + ")");
        }
    }
    // The two names are compared as text, so two different spellings of one path are not caught
    // here.
    if (!options.report.empty() && options.report == options.record) {
        throw Failure("--report and --record name the same file");
    }
    return options;
}

}  // namespace

namespace qualification {

std::string utc_time(std::time_t when, const char* format) {
    std::tm parts{};
#if defined(_WIN32)
    gmtime_s(&parts, &when);
#else
    // The reentrant forms fill the caller's parts instead of a shared buffer. The people format
    // gives 23 characters, well inside 32.
    gmtime_r(&when, &parts);
#endif
    char stamp[32];
    (void)std::strftime(stamp, sizeof stamp, format, &parts);
    return stamp;
}

const char* const kAcceptance =
    "Qualified when every case of the case table gives the table's result bits, verdicts and texts, within "
    "10-byte text buffers and leaving the caller's floating-point modes as they were, in every run, and no file "
    "differs from the release's SHA256SUMS where one is given.";

long Run::mismatches() const {
    return std::accumulate(functions.begin(), functions.end(), 0L,
                           [](long total, const FunctionResult& function) { return total + function.mismatches; });
}

long Report::mismatches() const {
    return std::accumulate(runs.begin(), runs.end(), 0L,
                           [](long total, const Run& run) { return total + run.mismatches(); });
}

// Only the first run is counted, since every run goes through the same table. run_all always
// leaves at least one run.
long Report::cases() const {
    const auto& functions = runs.front().functions;
    return std::accumulate(functions.begin(), functions.end(), 0L,
                           [](long sum, const FunctionResult& function) { return sum + function.cases; });
}

bool Report::sumsDiffer() const {
    return librarySum.outcome == SumOutcome::differs || tableSum.outcome == SumOutcome::differs;
}

// Exit 0 needs no mismatch in any run and no file differing from SHA256SUMS. A file merely absent
// from the list does not fail the run.
int Report::exitStatus() const { return mismatches() == 0 && !sumsDiffer() ? kExitDone : kExitFailed; }

std::string sum_text(const SumCheck& check) {
    switch (check.outcome) {
        case SumOutcome::matches:
            return "matches SHA256SUMS";
        case SumOutcome::absent:
            return "not listed in SHA256SUMS";
        case SumOutcome::differs:
            return "DIFFERS from SHA256SUMS, which lists " + check.listed;
    }
    return std::string();
}

}  // namespace qualification

int run_qualify(const std::vector<std::string>& arguments) {
    // Help, --recheck and --summary are recognised first as the leading word. --recheck and
    // --summary hand on only the arguments after it.
    if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::printf("%s\n", kUsage);
        return kExitDone;
    }
    if (!arguments.empty() && arguments[0] == "--recheck") {
        return run_recheck(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    }
    if (!arguments.empty() && arguments[0] == "--summary") {
        return run_summary(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    }
    // Help anywhere still prints the usage. --recheck or --summary later in the line is refused
    // before any option is parsed.
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::printf("%s\n", kUsage);
            return kExitDone;
        }
        if (argument == "--recheck" || argument == "--summary") {
            throw Failure("qualify: " + argument + " comes first, on its own (" + kUsage + ")");
        }
    }
    Options options = parse_options(arguments);

    // The library is opened, and the table and sums are read and parsed, before anything is
    // printed. Any of them failing leaves one Failure line and no report.
    Library library = options.library.empty() ? load_library() : Library::open(options.library);
    const std::string libraryBytes = read_whole_file(library.path());
    if (options.table.empty()) {
        options.table = default_table();
    }
    const std::string tableBytes = read_whole_file(options.table);
    const case_table::Table table = parse_table(options.table, tableBytes);
    ReleaseSums sums;
    if (!options.sums.empty()) {
        sums = parse_release_sums(options.sums, read_whole_file(options.sums));
    }

    qualification::Report report;
    report.when = std::time(nullptr);
    report.time = qualification::utc_time(report.when, "%Y-%m-%d %H:%M:%S UTC");
    report.program = std::string(kProgram) + " " + TOVRAK3_CLI_VERSION;
    report.programFile = program_file();
    report.station = options.station;
    report.operatorName = options.operatorName;
    report.library = describe(library.path(), libraryBytes);
    // As verify says it: the digits, or what stands in their way.
    try {
        report.crc = verified_crc(library.path());
        report.crcVerifies = true;
    } catch (const LibraryFileError& problem) {
        report.crc = problem.what();
    }
    report.processor = processor();
    report.processorModel = processor_model();
    report.system = system_name();
    report.cLibrary = c_library();
    report.table = describe(options.table, tableBytes);
    report.tableVersion = std::to_string(table.version);
    // Released means the table's SHA-256 equals the digest this program was built with. The
    // version number alone does not decide it.
    report.tableReleased = report.table.sha256 == case_table::kReleasedSha256;
    report.releasedTable =
        "version " + std::to_string(case_table::kReleasedVersion) + ", SHA-256 " + case_table::kReleasedSha256;
    if (!options.sums.empty()) {
        report.sumsPath = absolute_path(options.sums);
        // check_sum gets the path as given and with links resolved, alongside the digest already
        // computed from the bytes read.
        report.librarySum =
            check_sum(sums, report.library.path, resolve_links(report.library.path), report.library.sha256);
        report.tableSum = check_sum(sums, report.table.path, resolve_links(report.table.path), report.table.sha256);
    }
    report.runs = run_all(library, table);

    // Both outputs written before either replaces its file: a run that
    // cannot write one leaves neither.
    const std::vector<std::string> inputs = {library.path(), options.table};
    // The record is prepared before the report. Both are written to their temporary files before
    // either commit, so a write failure leaves neither output replaced.
    std::vector<std::unique_ptr<OutputFile>> outputs;
    if (!options.record.empty()) {
        outputs.push_back(prepared_output(options.record, qualification::record_json(report), inputs));
    }
    if (!options.report.empty()) {
        outputs.push_back(prepared_output(options.report, qualification::html(report), inputs));
    }
    for (const auto& output : outputs) {
        output->commit();
    }
    // The text goes to stdout only after the files are committed. The exit status follows the same
    // mismatch and sums rule as the report.
    const std::string text = qualification::text(report);
    // A failed write shows when the program flushes stdout at its end.
    (void)std::fwrite(text.data(), 1, text.size(), stdout);
    return report.exitStatus();
}

}  // namespace tovrak3_cli
