// tovrak3-math: the measurement arithmetic of the tovrak3_math library on
// files, for scripts and test stations.
//
// Exit status: 0 done (every row passed, the file verifies); 1 some row
// failed its check, or the library file does not verify; 2 the command could
// not judge (bad input, a bad option, an output that cannot be written, no
// library), with one line on stderr. A closed stdout ends the program as it
// ends a Unix filter: by SIGPIPE.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iterator>
#include <new>
#include <string>

#include "commands.h"
#include "failure.h"
#include "file_system.h"
#include "library_loader.h"
#include "qualify.h"

namespace tovrak3_cli {
namespace {

// The commands, in the order --help lists them.
const Command kCommands[] = {
    {"translate", "raw capture of little-endian 16-bit code words to values", run_translate},
    {"check-abs", "absolute check of each row of a CSV file", run_check_abs},
    {"check-percent", "percent-of-value check of each row of a CSV file", run_check_percent},
    {"verify", "check a library file's identification text and CRC-32", run_verify},
    {"qualify", "run the case table through a library file and report what differs", run_qualify},
};

void print_help() {
    std::string text =
        "usage: tovrak3-math [-h] [--version] COMMAND ...\n"
        "\n"
        "Measurement arithmetic of tovrak3_math on files.\n"
        "\n"
        "commands:\n";
    for (const Command& command : kCommands) {
        std::string name = std::string("  ") + command.name;
        name.append(name.size() < 18 ? 18 - name.size() : 1, ' ');
        text += name + command.summary + "\n";
    }
    text +=
        "\n"
        "options:\n"
        "  -h, --help        show this help message and exit\n"
        "  --version         show the version and the library file's CRC-32\n"
        "\n"
        "'tovrak3-math COMMAND --help' tells a command's options. Exit status: 0 done,\n"
        "1 a row failed its check or the library file does not verify, 2 could not judge.\n"
        "The library: the file TOVRAK3_MATH_LIBRARY names, else the package's own.\n";
    (void)std::fputs(text.c_str(), stdout);
}

bool is_prefix_of(const std::string& argument, const char* option) {
    return argument.size() > 2 && std::string(option).compare(0, argument.size(), argument) == 0;
}

int run(int argc, char** argv) {
    Arguments arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    Arguments unrecognized;
    std::size_t at = 0;
    for (; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument == "-h" || is_prefix_of(argument, "--help")) {
            print_help();
            return kExitDone;
        }
        if (is_prefix_of(argument, "--version")) {
            return show_version();
        }
        if (argument.empty() || argument[0] != '-' || argument == "-") {
            break;
        }
        unrecognized.push_back(argument);
    }
    if (at == arguments.size()) {
        throw Failure("the following arguments are required: COMMAND");
    }
    const Command* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                          [&](const Command& entry) { return arguments[at] == entry.name; });
    if (command != std::end(kCommands)) {
        Arguments rest(arguments.begin() + static_cast<std::ptrdiff_t>(at) + 1, arguments.end());
        // Options the program does not know, before the command, are the
        // command's to refuse.
        rest.insert(rest.end(), unrecognized.begin(), unrecognized.end());
        return command->run(rest);
    }
    std::string choices;
    for (const Command& entry : kCommands) {
        choices += choices.empty() ? "'" : ", '";
        choices += entry.name;
        choices += "'";
    }
    throw Failure("argument COMMAND: invalid choice: " + quoted(arguments[at]) + " (choose from " + choices + ")");
}

}  // namespace
}  // namespace tovrak3_cli

int main(int argc, char** argv) {
    using namespace tovrak3_cli;
#if defined(SIGPIPE)
    // A closed pipe shows up as EPIPE where the program writes, so that it can
    // clean up before it ends as the signal would have ended it.
    (void)std::signal(SIGPIPE, SIG_IGN);
#endif
    try {
        int status = run(argc, argv);
        if (std::fflush(stdout) != 0) {
            if (errno == EPIPE) {
                throw StdoutClosed{};
            }
            throw Failure("<stdout>: cannot be written: " + error_text(errno));
        }
        return status;
    } catch (const StdoutClosed&) {
    } catch (const Failure& failure) {
        (void)std::fflush(stdout);
        (void)std::fprintf(stderr, "%s: %s\n", kProgram, failure.what());
        return kExitBadInput;
    } catch (const LibraryError& failure) {
        (void)std::fprintf(stderr, "%s: %s\n", kProgram, failure.what());
        return kExitBadInput;
    } catch (const std::bad_alloc&) {
        (void)std::fprintf(stderr, "%s: out of memory\n", kProgram);
        return kExitBadInput;
    } catch (const std::exception& failure) {
        (void)std::fprintf(stderr, "%s: %s\n", kProgram, failure.what());
        return kExitBadInput;
    }
    // stdout's reader has gone; nothing more can reach it.
#if defined(SIGPIPE)
    (void)std::signal(SIGPIPE, SIG_DFL);
    (void)std::raise(SIGPIPE);
#endif
    return 128 + 13;
}
