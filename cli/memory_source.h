// Bytes in memory as a ByteSource: a block of a file cut at record
// boundaries, or (in the fuzz tests) a file handed over in pieces of any
// size, so that every boundary of the reader's own blocks is tried.
#ifndef TOVRAK3_CLI_MEMORY_SOURCE_H
#define TOVRAK3_CLI_MEMORY_SOURCE_H

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "input_file.h"

namespace tovrak3_cli {

class MemorySource : public ByteSource {
public:
    // `piece`: the most bytes one read() hands over.
    MemorySource(std::string_view data, std::size_t piece, std::string name = "fuzz.csv")
        : data_(data), piece_(piece == 0 ? 1 : piece), name_(std::move(name)) {}
    std::size_t read(char* buffer, std::size_t size) override {
        std::size_t count = std::min({size, piece_, data_.size()});
        std::memcpy(buffer, data_.data(), count);
        data_.remove_prefix(count);
        return count;
    }
    const std::string& name() const override { return name_; }

private:
    std::string_view data_;
    std::size_t piece_;
    std::string name_;
};

}  // namespace tovrak3_cli

#endif
