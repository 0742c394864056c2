// Where a command writes: whole, or not at all.
//
// A plain file (or a new one) gets the results whole or not at all: they go
// into a temporary file beside it, which takes its place by a rename once the
// command has finished, keeping the old file's mode (and owner, where
// allowed). Anything else - a device, a FIFO, "-" for stdout, whatever stdout
// is - is a stream: it gets the results as they come, as from any filter, and
// a command that fails midway leaves what it has written so far. Only a
// command that rewrites its first bytes at the end (a .npy header) writes a
// stream through a temporary file, copied out at the end. A symbolic link is
// followed to the file it names.
// An output that is one of the inputs, a folder, or a file that may not be
// written is refused before anything is written. A file without any write
// permission bit counts as read-only for root as well, though the kernel
// would let root write it.
#ifndef TOVRAK3_CLI_OUTPUT_FILE_H
#define TOVRAK3_CLI_OUTPUT_FILE_H

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"

namespace tovrak3_cli {

class OutputFile {
public:
    // `path`: a file, or "-" (or empty) for stdout; `inputs`: the files the
    // command reads, which the output may not be. Failure "PATH: cannot be
    // written: REASON" when refused.
    // `rewrites_start`: write_at_start() will be called.
    OutputFile(const std::string& path, const std::vector<FileIdentity>& inputs, bool rewrites_start = false);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Without commit(): the results are dropped, the output stays as it was.
    ~OutputFile();

    void write(const char* data, std::size_t size) {
        if (size > buffer_.size() - used_) {
            flush(data, size);
            return;
        }
        std::memcpy(buffer_.data() + used_, data, size);
        used_ += size;
    }
    void write(std::string_view text) { write(text.data(), text.size()); }

    // Hands what is buffered to a stream (nothing for a file written whole):
    // called before the command waits for more input, so that a pipe's
    // reader sees each result as soon as it is known.
    void push();

    // Overwrites the first bytes of the results (a header whose content is
    // known only at the end).
    void write_at_start(const char* data, std::size_t size);

    // The results take the output's place. Failure when they cannot;
    // StdoutClosed when stdout's reader has gone.
    void commit();

    const std::string& name() const { return name_; }

private:
    void flush(const char* more, std::size_t size);
    [[noreturn]] void fail(int error) const;
    void copy_through(int destination);
    void write_out(int destination, const char* data, std::size_t size) const;
    void discard();

    std::string name_;
    std::string target_;
    std::string temporary_;  // the named temporary file that replaces the target
    bool to_stdout_ = false;
    bool replaces_ = false;
    bool streams_ = false;  // writes straight into the output
    int descriptor_ = -1;
    bool owns_descriptor_ = true;
    unsigned mode_ = 0;
    bool keeps_owner_ = false;
    unsigned owner_ = 0;
    unsigned group_ = 0;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

}  // namespace tovrak3_cli

#endif
