// How the program ends when it cannot do what it was asked.
#ifndef TOVRAK3_CLI_FAILURE_H
#define TOVRAK3_CLI_FAILURE_H

#include <stdexcept>
#include <string>
#include <string_view>

namespace tovrak3_cli {

constexpr const char* kProgram = "tovrak3-math";

// Exit statuses: scripts rely on them.
constexpr int kExitDone = 0;      // every row passed, the file verifies
constexpr int kExitFailed = 1;    // some row failed its check, or the library file does not verify
constexpr int kExitBadInput = 2;  // could not judge: bad input, bad options, an unwritable output, no library

// Bad input, a bad option or an output that cannot be written: one line,
// without the program's name, naming the file (and the line of a CSV file).
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The reader of stdout went away: nothing more can reach it, so the program
// ends quietly, as a Unix filter does.
struct StdoutClosed {};

// `text` as Python's repr() shows a string in a message: in quotes, with
// line breaks, control characters and the quote itself escaped.
std::string quoted(std::string_view text);

}  // namespace tovrak3_cli

#endif
