// The identification text a tovrak3_math library file carries: "Встроенный"
// in Windows-1251, "CRC32=", eight upper-case hexadecimal digits and a zero
// byte. The digits hold the CRC-32 (zlib's) of the whole file taken with the
// digits set to "00000000"; the build writes them as its last step.
#ifndef TOVRAK3_MATH_CLI_IDENTIFICATION_TEXT_H
#define TOVRAK3_MATH_CLI_IDENTIFICATION_TEXT_H

#include <string>

namespace identification_text {

struct Verification {
    bool verifies = false;
    std::string carried;  // the eight digits, when the text is whole
    std::string problem;  // why it does not verify, as crc_stamp.py says it
};

// Checks a file's bytes against the CRC-32 they carry.
Verification verify(const std::string& fileBytes);

}  // namespace identification_text

#endif
