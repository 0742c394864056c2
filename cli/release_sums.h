// The release's SHA256SUMS, as sha256sum writes it ("DIGEST  NAME", or
// "DIGEST *NAME"), and how a file stands against it by its file name.
#ifndef TOVRAK3_CLI_RELEASE_SUMS_H
#define TOVRAK3_CLI_RELEASE_SUMS_H

#include <string>
#include <utility>
#include <vector>

#include "qualify.h"

namespace tovrak3_cli {

struct ReleaseSums {
    std::vector<std::pair<std::string, std::string>> entries;  // (file name, digest)
};

// The list in `bytes`; Failure naming `path` and the line that is not an entry.
ReleaseSums parse_release_sums(const std::string& path, const std::string& bytes);

// Whether the list names a file called as the last part of `path` (or of
// `resolved`, the file a link leads to) with `sha256`. The release lists one
// name in several folders (a library of each processor): any entry of that
// name with the digest matches; entries of that name, none with it, differ.
qualification::SumCheck check_sum(const ReleaseSums& sums, const std::string& path, const std::string& resolved,
                                  const std::string& sha256);

}  // namespace tovrak3_cli

#endif
