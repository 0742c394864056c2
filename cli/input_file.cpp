/*
 * Opens a command's input, either a named file or stdin for "-", and reads it block by block while
 * counting the bytes read. Each read from an input that is not a regular file first runs the
 * before_waiting action. wait_readable lets a caller poll the descriptor before a read that could
 * block.
 */
#include "input_file.h"

#include <cerrno>

#include "failure.h"

#if !defined(_WIN32)
#include <poll.h>
#endif

namespace tovrak3_cli {

InputFile::InputFile(const std::string& path) {
    if (path == kStandardStream) {
        descriptor_ = standard_input();
        name_ = "<stdin>";
    } else {
        name_ = path;
        descriptor_ = open_for_reading(path);
        if (descriptor_ < 0) {
            throw Failure(path + ": cannot be read: " + error_text(errno));
        }
        // Only a descriptor opened here is owned, so the destructor closes a named file but never
        // stdin.
        owned_ = true;
    }
    status_ = status_of(descriptor_);
}

InputFile::~InputFile() {
    if (owned_) {
        close_file(descriptor_);
    }
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
    if (before_waiting_ && status_.kind != FileKind::regular) {
        before_waiting_();
    }
    long long got = read_some(descriptor_, buffer, size);
    if (got < 0) {
        throw Failure(name_ + ": cannot be read: " + error_text(errno));
    }
    bytes_read_ += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
}

bool InputFile::wait_readable(int milliseconds) const {
#if defined(_WIN32)
    (void)milliseconds;
    return true;
#else
    pollfd wanted{descriptor_, POLLIN, 0};
    // poll returns 0 only on a timeout, so an error (-1) also counts as readable and the read that
    // follows reports it.
    return poll(&wanted, 1, milliseconds) != 0;
#endif
}

}  // namespace tovrak3_cli
