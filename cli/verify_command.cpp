// verify and --version: which library file judges, and whether it is the
// file its build stamped.
#include <cstdio>

#include "commands.h"
#include "failure.h"
#include "file_system.h"
#include "library_file.h"
#include "library_loader.h"
#include "options.h"

#ifndef TOVRAK3_CLI_VERSION
// Fallback version text for builds that do not define TOVRAK3_CLI_VERSION; show_version prints it
// in front of the library path on success and on failure.
#define TOVRAK3_CLI_VERSION "1.0"
#endif

namespace tovrak3_cli {

int run_verify(const Arguments& arguments) {
    std::string path;
    CommandLine command_line("tovrak3-math verify", "Checks a library file's identification text and CRC-32.");
    // The final false makes the argument optional, so an empty path later means the library that
    // load_library would load.
    command_line.positional("library", &path, "library file (default: the one this program loads)", false);
    // A false parse still ends the command with kExitDone, not kExitFailed.
    if (!command_line.parse(arguments)) {
        return kExitDone;
    }
    if (path.empty()) {
        path = load_library().path();
    }
    int error = 0;
    // Anything but a regular file, such as a directory or a missing path, throws Failure before
    // any CRC is read; the error code status_of fills is not used here.
    if (status_of(path, error).kind != FileKind::regular) {
        throw Failure(path + ": no such file");
    }
    std::string crc;
    // Only LibraryFileError turns into a message and kExitFailed; any other exception from
    // verified_crc propagates to the caller.
    try {
        crc = verified_crc(path);
    } catch (const LibraryFileError& failure) {
        (void)std::fprintf(stderr, "%s: %s: %s\n", kProgram, path.c_str(), failure.what());
        return kExitFailed;
    }
    std::printf("%s: CRC32=%s\n", path.c_str(), crc.c_str());
    return kExitDone;
}

int show_version() {
    Library library = load_library();
    std::string crc;
    try {
        crc = verified_crc(library.path());
    } catch (const LibraryFileError& failure) {
        (void)std::fprintf(stderr, "%s %s: library %s: %s\n", kProgram, TOVRAK3_CLI_VERSION, library.path().c_str(),
                           failure.what());
        return kExitFailed;
    }
    std::printf("%s %s: library %s CRC32=%s\n", kProgram, TOVRAK3_CLI_VERSION, library.path().c_str(), crc.c_str());
    return kExitDone;
}

}  // namespace tovrak3_cli
