// The header of a .npy file holding one array of little-endian values.
#ifndef TOVRAK3_CLI_NPY_H
#define TOVRAK3_CLI_NPY_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovrak3_cli {

// Of one length whatever the count: the values follow it as they come, and
// the header is written again over the first one when the count is known.
constexpr std::size_t kNpyHeaderBytes = 128;

// The header of a one-dimensional array of `count` values of type `descr`
// ("<f8", "<f4"), as numpy writes version 1.0 headers.
std::string npy_header(const char* descr, std::uint64_t count);

}  // namespace tovrak3_cli

#endif
