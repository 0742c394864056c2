// An input of a command: a file, or stdin for "-", read in blocks.
#ifndef TOVRAK3_CLI_INPUT_FILE_H
#define TOVRAK3_CLI_INPUT_FILE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "file_system.h"

namespace tovrak3_cli {

constexpr const char* kStandardStream = "-";

// Bytes read block by block, with a name for messages: a file, or (in the
// fuzz tests) memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes; 0 at the end. Failure when they cannot be read.
    virtual std::size_t read(char* buffer, std::size_t size) = 0;
    // The name in messages.
    virtual const std::string& name() const = 0;

protected:
    ByteSource() = default;
    ByteSource(const ByteSource&) = default;
    ByteSource& operator=(const ByteSource&) = default;
};

class InputFile : public ByteSource {
public:
    // Opens `path` ("-": stdin); Failure "PATH: cannot be read: REASON".
    explicit InputFile(const std::string& path);
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() override;

    // Up to `size` bytes; 0 at the end. Failure when the system refuses.
    std::size_t read(char* buffer, std::size_t size) override;

    // Called before each read from anything but a plain file, where the read
    // may wait: the command hands on the results it holds meanwhile.
    void before_waiting(std::function<void()> action) { before_waiting_ = std::move(action); }

    // Whether bytes (or the end) can be read without waiting, waiting up to
    // `milliseconds` for them; true where the system cannot tell.
    bool wait_readable(int milliseconds) const;

    // The name in messages: the path as given, or "<stdin>".
    const std::string& name() const override { return name_; }
    const FileStatus& status() const { return status_; }
    // Bytes read so far.
    std::uint64_t bytes_read() const { return bytes_read_; }

private:
    int descriptor_ = -1;
    bool owned_ = false;
    std::string name_;
    FileStatus status_;
    std::uint64_t bytes_read_ = 0;
    std::function<void()> before_waiting_;
};

}  // namespace tovrak3_cli

#endif
