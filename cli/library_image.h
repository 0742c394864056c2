// What can be checked of a library file before the system's loader maps it.
//
// The loader trusts the file's headers: an ELF or PE file cut short (a copy
// broken off, a download that stopped) is mapped beyond its end, and the
// first touch of the missing pages ends the process by SIGBUS, without a
// word. The headers' tables and the parts of the file they describe must lie
// within the file.
#ifndef TOVRAK3_CLI_LIBRARY_IMAGE_H
#define TOVRAK3_CLI_LIBRARY_IMAGE_H

#include <string>

namespace tovrak3_cli {

// Why the ELF or PE file at `path` cannot be loaded safely, as one line
// without the file's name; empty when its headers fit the file, and for any
// other kind of file (the loader says what it is not).
std::string image_damage(const std::string& path);

}  // namespace tovrak3_cli

#endif
