// The program's commands. Each reads its own arguments (those after its
// name) and returns the exit status; Failure ends it with one line.
#ifndef TOVRAK3_CLI_COMMANDS_H
#define TOVRAK3_CLI_COMMANDS_H

#include <string>
#include <vector>

namespace tovrak3_cli {

using Arguments = std::vector<std::string>;

struct Command {
    const char* name;
    const char* summary;  // one line for --help
    int (*run)(const Arguments& arguments);
};

int run_translate(const Arguments& arguments);
int run_check_abs(const Arguments& arguments);
int run_check_percent(const Arguments& arguments);
int run_verify(const Arguments& arguments);

// --version: the program's version and the library file that judges, with its CRC-32.
int show_version();

}  // namespace tovrak3_cli

#endif
