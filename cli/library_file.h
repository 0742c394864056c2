// Which library file judges: the CRC-32 it carries, checked against the file.
//
// The file carries one identification text: "Встроенный" in Windows-1251,
// "CRC32=", eight upper-case hexadecimal digits and a zero byte. The digits
// hold the CRC-32 (zlib's) of the whole file taken with the digits set to
// "00000000"; the build writes them as its last step.
#ifndef TOVRAK3_CLI_LIBRARY_FILE_H
#define TOVRAK3_CLI_LIBRARY_FILE_H

#include <stdexcept>
#include <string>

namespace tovrak3_cli {

// Why a file does not verify, without the file's name.
class LibraryFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The eight digits the file carries, once the file's CRC-32 matches them.
std::string verified_crc(const std::string& path);

}  // namespace tovrak3_cli

#endif
