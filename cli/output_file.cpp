/*
 * Implements an output that is either replaced whole through a named temporary file beside it, or
 * written as a stream. A stream is written directly, or through an anonymous temporary copied out
 * at commit when its start must be rewritten. The constructor chooses between these from the
 * target's kind, and refuses folders, inputs and unwritable files before any byte is written.
 * Writes collect in a 256 KiB buffer that flush empties. commit moves the results into place;
 * discard, also run by the destructor, closes the descriptor and removes any named temporary.
 */
#include "output_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "failure.h"
#include "input_file.h"

namespace tovrak3_cli {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 18;

#if !defined(_WIN32)
// The temporary file of an output not yet finished, removed when the
// program is interrupted: an interrupted command leaves no trace either.
char pending_temporary[4096];

// Runs inside a signal handler, so it touches only the fixed array and unlink. It then restores
// the default action and raises the signal again, so the program still ends as that signal would
// end it.
void remove_pending_and_stop(int signal_number) {
    if (pending_temporary[0] != '\0') {
        unlink(pending_temporary);
    }
    (void)std::signal(signal_number, SIG_DFL);
    (void)std::raise(signal_number);
}

// A path of 4096 bytes or more is not recorded and installs no handlers.
void set_pending(const std::string& path) {
    if (path.size() < sizeof pending_temporary) {
        std::memcpy(pending_temporary, path.c_str(), path.size() + 1);
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
            (void)std::signal(signal_number, remove_pending_and_stop);
        }
    }
}

// Only empties the path; the handlers stay installed and find nothing to remove until the next
// set_pending.
void clear_pending() { pending_temporary[0] = '\0'; }
#else
void set_pending(const std::string&) {}
void clear_pending() {}
#endif

}  // namespace

OutputFile::OutputFile(const std::string& path, const std::vector<FileIdentity>& inputs, bool rewrites_start)
    : buffer_(kBufferBytes) {
    // An empty path and kStandardStream both mean stdout.
    to_stdout_ = path.empty() || path == kStandardStream;
    name_ = to_stdout_ ? "<stdout>" : path;
    FileStatus status;
    if (to_stdout_) {
        status = status_of(1);
    } else {
        target_ = resolve_links(path);
        int error = 0;
        status = status_of(target_, error);
        // A missing target is allowed, since it will be created; any other failure to examine it
        // refuses the output with that error.
        if (status.kind == FileKind::missing && error != ENOENT) {
            fail(error);
        }
    }
    if (status.kind == FileKind::folder) {
        throw Failure(name_ + ": cannot be written: is a folder");
    }
    // Comparing identities catches an input reached under another name or through a link; only
    // regular files are compared.
    if (status.kind == FileKind::regular &&
        std::any_of(inputs.begin(), inputs.end(),
                    [&status](const FileIdentity& input) { return status.identity == input; })) {
        throw Failure(name_ + ": cannot be written: is also an input; write the results elsewhere");
    }
    // Only a plain file or a new one is replaced whole; stdout, devices, FIFOs and other kinds are
    // written as streams.
    replaces_ = !to_stdout_ && (status.kind == FileKind::missing || status.kind == FileKind::regular);
    if (!replaces_) {
        if (!to_stdout_ && !may_write(target_)) {
            throw Failure(name_ + ": cannot be written: permission denied");
        }
        // With rewrites_start a stream gets an anonymous temporary that commit copies out, since a
        // stream cannot be rewritten at its start. Streamed stdout is used as it is and not owned,
        // so discard never closes it.
        streams_ = !rewrites_start;
        if (streams_ && to_stdout_) {
            descriptor_ = standard_output();
            owns_descriptor_ = false;
            return;
        }
        descriptor_ = streams_ ? open_for_writing(target_) : create_anonymous_temporary();
        if (descriptor_ < 0) {
            fail(errno);
        }
        return;
    }
    if (status.kind == FileKind::missing) {
        // A new file gets 0666 less the umask: 0644 with umask 022.
        mode_ = 0666 & ~current_umask();
    } else {
        if ((status.mode & 0222) == 0 || !may_write(target_)) {
            throw Failure(name_ + ": cannot be written: the file is read-only");
        }
        mode_ = status.mode;
        keeps_owner_ = true;
        owner_ = status.owner;
        group_ = status.group;
    }
    // The temporary has a hidden name in the target's own folder, so it can take the target's
    // place there.
    descriptor_ = create_temporary(folder_of_path(target_), "." + base_name(target_) + ".", temporary_);
    if (descriptor_ < 0) {
        fail(errno);
    }
    set_pending(temporary_);
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::fail(int error) const { throw Failure(name_ + ": cannot be written: " + error_text(error)); }

// A broken pipe on stdout becomes StdoutClosed rather than a Failure, letting callers tell a
// departed reader from a write error.
void OutputFile::write_out(int destination, const char* data, std::size_t size) const {
    if (!write_all(destination, data, size)) {
        int error = errno;
        if (to_stdout_ && error == EPIPE) {
            throw StdoutClosed{};
        }
        fail(error);
    }
}

// Buffered bytes always go out first to keep their order. `more` at least as large as the whole
// buffer is written directly; anything smaller becomes the new buffer content.
void OutputFile::flush(const char* more, std::size_t size) {
    write_out(descriptor_, buffer_.data(), used_);
    used_ = 0;
    if (size >= buffer_.size()) {
        write_out(descriptor_, more, size);
    } else if (size > 0) {
        std::memcpy(buffer_.data(), more, size);
        used_ = size;
    }
}

void OutputFile::push() {
    if (streams_ && used_ > 0) {
        flush(nullptr, 0);
    }
}

// Flushing first puts every buffered byte in the file before the start is overwritten; the
// descriptor here is always a seekable temporary.
void OutputFile::write_at_start(const char* data, std::size_t size) {
    flush(nullptr, 0);
    if (!seek_to(descriptor_, 0) || !write_all(descriptor_, data, size)) {
        fail(errno);
    }
}

// Reuses the write buffer, which commit has emptied by flushing before calling this.
void OutputFile::copy_through(int destination) {
    if (!seek_to(descriptor_, 0)) {
        fail(errno);
    }
    for (;;) {
        long long got = read_some(descriptor_, buffer_.data(), buffer_.size());
        if (got < 0) {
            fail(errno);
        }
        if (got == 0) {
            return;
        }
        write_out(destination, buffer_.data(), static_cast<std::size_t>(got));
    }
}

// A streamed output is complete once flushed. A replaced file is synced and closed, given its mode
// and owner, and only then takes the target's place, so the target is never seen half written.
// Clearing temporary_ afterwards keeps discard from removing what is now the target.
void OutputFile::commit() {
    flush(nullptr, 0);
    if (streams_) {
        discard();
        return;
    }
    if (replaces_) {
        if (!sync_file(descriptor_)) {
            fail(errno);
        }
        close_file(descriptor_);
        descriptor_ = -1;
        if (!set_mode(temporary_, mode_)) {
            fail(errno);
        }
        if (keeps_owner_) {
            set_owner(temporary_, owner_, group_);
        }
        if (!replace_file(temporary_, target_)) {
            fail(errno);
        }
        temporary_.clear();
        clear_pending();
        return;
    }
    if (to_stdout_) {
        copy_through(standard_output());
    } else {
        int destination = open_for_writing(target_);
        if (destination < 0) {
            fail(errno);
        }
        // The destination is closed on any failure before the exception goes on.
        try {
            copy_through(destination);
        } catch (...) {
            close_file(destination);
            throw;
        }
        close_file(destination);
    }
    discard();
}

// Resets the descriptor and path as it goes, so running it again after commit does nothing.
void OutputFile::discard() {
    if (descriptor_ >= 0) {
        if (owns_descriptor_) {
            close_file(descriptor_);
        }
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        remove_file(temporary_);
        temporary_.clear();
        clear_pending();
    }
}

}  // namespace tovrak3_cli
