// The library file's identification text and the CRC-32 it carries.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// "Встроенный" in Windows-1251, then "CRC32=".
const std::vector<unsigned char> kPrefix = {0xC2, 0xF1, 0xF2, 0xF0, 0xEE, 0xE5, 0xED, 0xED,
                                            0xFB, 0xE9, 'C',  'R',  'C',  '3',  '2',  '='};
// The CRC is carried as eight hex digits placed directly after the prefix.
constexpr size_t kDigitCount = 8;

// A file that cannot be opened yields an empty vector, which SetUp reports as unreadable.
std::vector<unsigned char> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Collects the start of every match, overlapping ones included, because the search resumes one
// byte past each match it found.
std::vector<size_t> occurrences(const std::vector<unsigned char>& data, const std::vector<unsigned char>& text) {
    std::vector<size_t> found;
    auto at = data.begin();
    while ((at = std::search(at, data.end(), text.begin(), text.end())) != data.end()) {
        found.push_back(static_cast<size_t>(at - data.begin()));
        ++at;
    }
    return found;
}

// What a verifier does: zero the digits, checksum the whole file, compare.
bool verifies(std::vector<unsigned char> data, size_t digits) {
    // data arrives by value, so zeroing the field here leaves the caller's bytes untouched.
    const std::string carried(data.begin() + static_cast<long>(digits),
                              data.begin() + static_cast<long>(digits + kDigitCount));
    std::fill_n(data.begin() + static_cast<long>(digits), kDigitCount, '0');
    // crc32(0, Z_NULL, 0) gives zlib's starting value, and the whole file is then checksummed with
    // the field read as eight '0' bytes.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size()));
    char expected[kDigitCount + 1];
    // The mask keeps 32 bits where uLong is wider; for example, a CRC of 0x1A2B3C renders as
    // "001A2B3C", upper case to match the carried text.
    std::snprintf(expected, sizeof expected, "%08lX", crc & 0xFFFFFFFFul);
    return carried == expected;
}

class LibraryFile : public testing::Test {
protected:
    void SetUp() override {
        data_ = readFile(TOVRAK3_MATH_FILE);
        ASSERT_FALSE(data_.empty()) << "cannot read " << TOVRAK3_MATH_FILE;
        const std::vector<size_t> found = occurrences(data_, kPrefix);
        // With more than one match it would be unclear which digit field the verifier means.
        ASSERT_EQ(found.size(), 1u) << "the identification text must occur exactly once";
        digits_ = found[0] + kPrefix.size();
        // Leaves room for the eight digits and the terminating zero byte that the first test
        // reads.
        ASSERT_LE(digits_ + kDigitCount + 1, data_.size());
    }

    std::vector<unsigned char> data_;
    size_t digits_ = 0;
};

TEST_F(LibraryFile, CarriesItsOwnChecksumInUpperCaseHex) {
    for (size_t i = 0; i < kDigitCount; ++i) {
        const unsigned char digit = data_[digits_ + i];
        EXPECT_TRUE((digit >= '0' && digit <= '9') || (digit >= 'A' && digit <= 'F')) << "digit " << i;
    }
    EXPECT_EQ(data_[digits_ + kDigitCount], 0) << "the text ends with a zero byte";
    EXPECT_TRUE(verifies(data_, digits_));
}

TEST_F(LibraryFile, ChangingAnyOtherByteBreaksTheChecksum) {
    // Offsets spread over the whole file, the text's own prefix included.
    std::vector<size_t> offsets = {
        0, 1, data_.size() - 1, digits_ - 1, digits_ - kPrefix.size(), digits_ + kDigitCount};
    for (size_t step = 1; step < 400; ++step) {
        // Spreads the offsets evenly; for example, a 4001-byte file gives 10, 20, up to 3990.
        offsets.push_back(step * (data_.size() - 1) / 400);
    }
    for (size_t offset : offsets) {
        // Only bytes outside the digit field are under test here.
        if (offset >= digits_ && offset < digits_ + kDigitCount) {
            continue;
        }
        // These flip the lowest bit, the top bit and every bit of the byte.
        for (unsigned char flip : {0x01, 0x80, 0xFF}) {
            std::vector<unsigned char> changed = data_;
            changed[offset] = static_cast<unsigned char>(changed[offset] ^ flip);
            EXPECT_FALSE(verifies(changed, digits_)) << "offset " << offset;
        }
    }
}

}  // namespace
