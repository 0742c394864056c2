// Arguments taken from the fuzzer's bytes, in order; missing bytes read as 0.
#ifndef TOVRAK3_MATH_FUZZ_INPUT_H
#define TOVRAK3_MATH_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

// Hands out the fuzzer's bytes from the front, one typed value per call, and leaves the unread
// tail for rest().
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    template <typename T>
    T take() {
        unsigned char bytes[sizeof(T)] = {};
        // With fewer bytes left than sizeof(T), only those are copied and the rest stay zero. For
        // example, 3 bytes left for a double fill its first 3 bytes, and every later take returns
        // all zeros.
        const size_t n = size_ < sizeof(T) ? size_ : sizeof(T);
        // Skips memcpy when nothing is left, so data_ is never passed as a source for an empty
        // copy.
        if (n > 0) {
            std::memcpy(bytes, data_, n);
        }
        data_ += n;
        size_ -= n;
        // Building the value with memcpy needs no alignment of data_, but T must be trivially
        // copyable.
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    const uint8_t* rest() const { return data_; }
    size_t restSize() const { return size_; }

private:
    const uint8_t* data_;
    size_t size_;
};

#endif
