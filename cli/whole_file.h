// A file read whole, for the files qualify names by their SHA-256.
#ifndef TOVRAK3_CLI_WHOLE_FILE_H
#define TOVRAK3_CLI_WHOLE_FILE_H

#include <string>

namespace tovrak3_cli {

// The file's bytes; Failure naming it ("no such file", "cannot be read: ...").
std::string read_whole_file(const std::string& path);

}  // namespace tovrak3_cli

#endif
