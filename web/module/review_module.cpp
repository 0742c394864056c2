// tovrak3_review.wasm: the command line's own check-abs, check-percent and
// translate commands (cli/: their options, the CSV reader, the number
// grammar and the writer) for the review page, so that the page refuses what
// the command line refuses, with the same message, and saves the same bytes.
//
// What the program gets from the operating system comes from here instead:
// the input is the file the page was given, held in this module's memory;
// the output is collected in memory; the library is tovrak3_math.wasm, whose
// functions the page imports into this module (they copy their results into
// this module's memory); the progress goes to the page. A Failure, which
// ends the program with one line, ends the call here: the line goes to
// stderr as the program's main() writes it and the module traps. The page
// then drops the instance and makes a new one for the next run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "commands.h"
#include "failure.h"
#include "input_file.h"
#include "library_loader.h"
#include "output_file.h"
#include "progress.h"

#define REVIEW_IMPORT(name) __attribute__((import_module("review"), import_name(#name)))
#define REVIEW_EXPORT(name) __attribute__((export_name(#name)))

extern "C" {
REVIEW_IMPORT(checkAbs)
std::int32_t review_check_abs(double measured, double reference, double tolerance, double* deviation);
REVIEW_IMPORT(checkPercent)
std::int32_t review_check_percent(double norm_value, double reference, double measured, double tolerance,
                                  char* tolerance_text, char* deviation_text);
REVIEW_IMPORT(translate)
void review_translate(double full_scale, const std::uint16_t* codes, double* results, std::int32_t count);
REVIEW_IMPORT(translateFloat)
void review_translate_float(float full_scale, const std::uint16_t* codes, float* results, std::int32_t count);
REVIEW_IMPORT(progress) void review_progress(double bytes_read, double count);
REVIEW_IMPORT(failed) void review_failed(std::int32_t status);
}

namespace {

// The one input: its name as the command line gets it, and its bytes.
std::string input_name;
std::vector<char> input_bytes;
std::vector<char> argument_bytes;
// The results, whole once the command has committed them.
std::string output_bytes;
bool output_committed = false;

}  // namespace

namespace tovrak3_cli {

InputFile::InputFile(const std::string& path) : name_(path == kStandardStream ? "<stdin>" : path) {
    if (path != input_name) {
        throw Failure(name_ + ": cannot be read: No such file or directory");
    }
    status_.kind = FileKind::regular;
    status_.size = input_bytes.size();
    status_.identity = FileIdentity{1, 1, true, true};
}

InputFile::~InputFile() = default;

std::size_t InputFile::read(char* buffer, std::size_t size) {
    std::size_t count = std::min(size, input_bytes.size() - static_cast<std::size_t>(bytes_read_));
    std::memcpy(buffer, input_bytes.data() + bytes_read_, count);
    bytes_read_ += count;
    return count;
}

// The bytes are in memory: never a wait.
bool InputFile::wait_readable(int /*milliseconds*/) const { return true; }

OutputFile::OutputFile(const std::string& path, const std::vector<FileIdentity>& /*inputs*/, bool /*rewrites_start*/)
    : name_(path.empty() || path == "-" ? "<stdout>" : path) {
    if (path == input_name) {
        throw Failure(name_ + ": cannot be written: it is an input of the command");
    }
    output_bytes.clear();
    output_committed = false;
    buffer_.resize(std::size_t{1} << 16);
}

OutputFile::~OutputFile() = default;

void OutputFile::flush(const char* more, std::size_t size) {
    output_bytes.append(buffer_.data(), used_);
    used_ = 0;
    output_bytes.append(more, size);
}

// The page gets the results when the command ends.
void OutputFile::push() {}

void OutputFile::write_at_start(const char* data, std::size_t size) {
    flush(nullptr, 0);
    output_bytes.replace(0, size, data, size);
}

void OutputFile::commit() {
    flush(nullptr, 0);
    output_committed = true;
}

Progress::Progress(const char* unit, std::uint64_t total_bytes)
    : unit_(unit), total_bytes_(total_bytes), enabled_(true) {}

void Progress::draw(std::uint64_t bytes_read, std::uint64_t count) {
    review_progress(static_cast<double>(bytes_read), static_cast<double>(count));
}

void Progress::finish() {}

Library Library::open(const std::string& path) {
    Library library;
    library.path_ = path;
    library.translateResults = review_translate;
    library.translateResultsFloat = review_translate_float;
    library.povCheckValueAbs = review_check_abs;
    library.povCheckValueProc = review_check_percent;
    return library;
}

Library::Library(Library&& other) noexcept = default;
Library::~Library() = default;

Library load_library() { return Library::open("tovrak3_math.wasm"); }

}  // namespace tovrak3_cli

// A throw ends the run as the program's main() ends it: its line on stderr,
// exit status 2; then the module traps (it has no unwinding).
extern "C" void* __cxa_allocate_exception(std::size_t size) noexcept {
    void* exception = std::malloc(size);
    if (exception == nullptr) {
        std::fputs("tovrak3-math: out of memory\n", stderr);
        review_failed(tovrak3_cli::kExitBadInput);
        __builtin_trap();
    }
    return exception;
}

extern "C" [[noreturn]] void __cxa_throw(void* exception, std::type_info* type, void (*)(void*)) {
    using namespace tovrak3_cli;
    int status = kExitBadInput;
    if (*type == typeid(Failure)) {
        (void)std::fprintf(stderr, "%s: %s\n", kProgram, static_cast<Failure*>(exception)->what());
    } else if (*type == typeid(LibraryError)) {
        (void)std::fprintf(stderr, "%s: %s\n", kProgram, static_cast<LibraryError*>(exception)->what());
    } else if (*type == typeid(std::bad_alloc)) {
        (void)std::fprintf(stderr, "%s: out of memory\n", kProgram);
    } else if (*type == typeid(StdoutClosed)) {
        status = kExitDone;
    } else {
        (void)std::fprintf(stderr, "%s: %s\n", kProgram, type->name());
    }
    (void)std::fflush(stderr);
    review_failed(status);
    __builtin_trap();
}

// Room for the input file; the page copies its bytes there.
extern "C" REVIEW_EXPORT(inputBuffer) char* review_input_buffer(std::uint32_t size) {
    input_bytes.assign(size, '\0');
    return input_bytes.data();
}

// Room for the arguments of run().
extern "C" REVIEW_EXPORT(argumentBuffer) char* review_argument_buffer(std::uint32_t size) {
    argument_bytes.assign(size, '\0');
    return argument_bytes.data();
}

// Runs the command line's command with `arguments` (each ending in a zero
// byte; the first the command's name), `input` naming the file given to
// inputBuffer. Returns the exit status; stdout and stderr go to the page.
extern "C" REVIEW_EXPORT(run) std::int32_t review_run(const char* arguments, std::uint32_t size, const char* input) {
    using namespace tovrak3_cli;
    input_name = input;
    Arguments words;
    for (const char* at = arguments; at < arguments + size; at += std::strlen(at) + 1) {
        words.emplace_back(at);
    }
    std::string command = words.empty() ? "" : words.front();
    if (!words.empty()) {
        words.erase(words.begin());
    }
    int status = kExitBadInput;
    if (command == "check-abs") {
        status = run_check_abs(words);
    } else if (command == "check-percent") {
        status = run_check_percent(words);
    } else if (command == "translate") {
        status = run_translate(words);
    } else {
        (void)std::fprintf(stderr, "%s: argument COMMAND: invalid choice: %s\n", kProgram, quoted(command).c_str());
    }
    if (!output_committed) {
        output_bytes.clear();
    }
    (void)std::fflush(stdout);
    (void)std::fflush(stderr);
    return status;
}

// The results of the last run (empty when it wrote none).
extern "C" REVIEW_EXPORT(outputData) const char* review_output_data() { return output_bytes.data(); }
extern "C" REVIEW_EXPORT(outputSize) std::uint32_t review_output_size() {
    return static_cast<std::uint32_t>(output_bytes.size());
}
