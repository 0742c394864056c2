// The option parser on any arguments, with the options of the check
// commands: it fills the targets or throws one Failure (no other exception,
// no crash), and a number it takes is a finite number of the grammar.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialect_options.h"
#include "failure.h"
#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Arguments separated by zero bytes.
    std::vector<std::string> arguments(1);
    for (size_t at = 0; at < size; ++at) {
        if (data[at] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[at]);
        }
    }
    std::string measurements;
    std::string output;
    bool output_given = false;
    std::string column;
    bool column_given = false;
    double tolerance = 0;
    bool tolerance_given = false;
    double reference = 0;
    bool reference_given = false;
    bool float32 = false;
    tovrak3_cli::DialectOptions dialect_options;
    tovrak3_cli::CommandLine command_line("tovrak3-math check-abs", "Fuzzed.");
    command_line.positional("measurements", &measurements, "CSV file");
    command_line.text("-o", "--output", "FILE", &output, &output_given, "output");
    command_line.text(nullptr, "--tolerance-column", "NAME", &column, &column_given, "column");
    command_line.number("--tolerance", "VALUE", &tolerance, &tolerance_given, "one tolerance");
    command_line.number("--reference", "VALUE", &reference, &reference_given, "one reference", false);
    command_line.flag(nullptr, "--float32", &float32, "binary32");
    command_line.exclusive("--tolerance-column", "--tolerance");
    dialect_options.add_to(command_line);
    // --help prints; what it prints is not what is fuzzed here.
    static FILE* const quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    try {
        if (command_line.parse(arguments)) {
            if ((tolerance_given && !std::isfinite(tolerance)) || (reference_given && !std::isfinite(reference)) ||
                (column_given && tolerance_given)) {
                std::abort();
            }
            (void)dialect_options.dialect();
        }
    } catch (const tovrak3_cli::Failure&) {
    }
    return 0;
}
