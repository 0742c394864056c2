/*
 * Reads a regular file completely into a string, 64 KiB at a time, through the file_system
 * wrappers. A missing path, an open failure and a read error each throw a Failure that names the
 * path and, for the last two, the errno text.
 */
#include "whole_file.h"

#include <cerrno>

#include "failure.h"
#include "file_system.h"

namespace tovrak3_cli {

std::string read_whole_file(const std::string& path) {
    int error = 0;
    if (status_of(path, error).kind != FileKind::regular) {
        throw Failure(path + ": no such file");
    }
    const int descriptor = open_for_reading(path);
    if (descriptor < 0) {
        throw Failure(path + ": cannot be read: " + error_text(errno));
    }
    std::string bytes;
    char block[65536];
    long long count = 0;
    // The loop stops on 0 (end of file) or a negative count (error), and count keeps that last
    // value so the check after close_file can tell the two apart.
    while ((count = read_some(descriptor, block, sizeof block)) > 0) {
        bytes.append(block, static_cast<std::size_t>(count));
    }
    // errno is saved before close_file, which could overwrite it.
    const int readError = errno;
    close_file(descriptor);
    if (count < 0) {
        throw Failure(path + ": cannot be read: " + error_text(readError));
    }
    return bytes;
}

}  // namespace tovrak3_cli
