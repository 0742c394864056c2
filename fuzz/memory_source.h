// A CSV file in memory, handed to the reader in pieces of the sizes the
// fuzzer chose, so that every block boundary is tried.
#ifndef TOVRAK3_MATH_FUZZ_MEMORY_SOURCE_H
#define TOVRAK3_MATH_FUZZ_MEMORY_SOURCE_H

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "input_file.h"

class MemorySource : public tovrak3_cli::ByteSource {
public:
    MemorySource(std::string_view data, std::size_t piece) : data_(data), piece_(piece == 0 ? 1 : piece) {}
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
    std::string name_ = "fuzz.csv";
};

#endif
