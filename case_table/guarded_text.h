// A 10-byte text buffer between guard bytes: what a caller with the smallest
// permitted buffer passes. Anything written outside it shows in the guards.
#ifndef TOVRAK3_MATH_GUARDED_TEXT_H
#define TOVRAK3_MATH_GUARDED_TEXT_H

#include <cstddef>
#include <cstring>
#include <string>

class GuardedText {
public:
    static constexpr int kGuard = 16;
    static constexpr int kSize = 10;
    static constexpr char kGuardByte = '\x5A';
    static constexpr char kFillByte = '\x7F';

    GuardedText() {
        std::memset(bytes_, kGuardByte, sizeof bytes_);
        std::memset(bytes_ + kGuard, kFillByte, kSize);
    }
    char* text() { return bytes_ + kGuard; }
    std::string str() const { return std::string(bytes_ + kGuard); }
    bool guardsIntact() const {
        for (int i = 0; i < kGuard; ++i) {
            if (bytes_[i] != kGuardByte || bytes_[kGuard + kSize + i] != kGuardByte) {
                return false;
            }
        }
        return true;
    }
    // Bytes after the terminating zero must keep the fill: nothing past the
    // text's end is written.
    bool untouchedAfterText() const {
        const size_t length = std::strlen(bytes_ + kGuard);
        for (size_t i = length + 1; i < kSize; ++i) {
            if (bytes_[kGuard + i] != kFillByte) {
                return false;
            }
        }
        return true;
    }

private:
    char bytes_[kGuard + kSize + kGuard];
};

#endif
