// --delimiter and --decimal-comma: the dialect of the CSV a command reads
// and writes.
#ifndef TOVRAK3_CLI_DIALECT_OPTIONS_H
#define TOVRAK3_CLI_DIALECT_OPTIONS_H

#include <string>

#include "measurement_reader.h"
#include "options.h"

namespace tovrak3_cli {

struct DialectOptions {
    std::string delimiter;
    bool delimiter_given = false;
    bool decimal_comma = false;

    // Adds both options to a command's; number options then take a decimal
    // comma too when --decimal-comma is given.
    void add_to(CommandLine& command_line);
    // The dialect the options ask for; Failure for a delimiter that cannot
    // be one. --decimal-comma alone means ";" between fields.
    Dialect dialect() const;
};

}  // namespace tovrak3_cli

#endif
