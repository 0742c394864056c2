// SHA-256 (FIPS 180-4) of bytes in memory: what a station's records name a
// file by, beside the CRC-32 the library carries in its identification text.
#ifndef TOVRAK3_MATH_CLI_SHA256_H
#define TOVRAK3_MATH_CLI_SHA256_H

#include <cstddef>
#include <string>

namespace sha256 {

// The digest as 64 lower-case hexadecimal digits, as sha256sum prints it.
std::string hexDigest(const void* data, size_t size);

}  // namespace sha256

#endif
