/*
 * Parses a sha256sum listing into (file name, digest) pairs and then looks files up in it by their
 * last path component. parse_release_sums builds the ReleaseSums that check_sum searches.
 */
#include "release_sums.h"

#include "failure.h"

namespace tovrak3_cli {
namespace {

// Only lowercase hex is accepted, so a listing with uppercase digests is refused.
bool is_digest(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Cuts at either '/' or '\\', so names listed with folders of either style compare by their file
// name alone.
std::string last_part(const std::string& name) {
    const std::size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

}  // namespace

ReleaseSums parse_release_sums(const std::string& path, const std::string& bytes) {
    ReleaseSums sums;
    std::size_t start = 0;
    // `number` counts every line, blank ones included, so an error names the line's true position
    // in the file.
    for (long number = 1; start < bytes.size(); ++number) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            end = bytes.size();
        }
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        // "DIGEST  NAME" (text mode) or "DIGEST *NAME" (binary mode).
        if (line.size() < 67 || !is_digest(line.substr(0, 64)) || line[64] != ' ' ||
            (line[65] != ' ' && line[65] != '*')) {
            throw Failure(path + ":" + std::to_string(number) + ": not a line of sha256sum (\"DIGEST  NAME\")");
        }
        sums.entries.emplace_back(last_part(line.substr(66)), line.substr(0, 64));
    }
    if (sums.entries.empty()) {
        throw Failure(path + ": lists no file");
    }
    return sums;
}

qualification::SumCheck check_sum(const ReleaseSums& sums, const std::string& path, const std::string& resolved,
                                  const std::string& sha256) {
    qualification::SumCheck check;
    // Tries the name from `path` first, then the name from `resolved`. Any entry with the right
    // digest returns a match at once. Otherwise the result keeps the digest of the last same-named
    // entry as differs, and with no such entry it stays default-constructed.
    for (const std::string& name : {last_part(path), last_part(resolved)}) {
        for (const auto& [listedName, digest] : sums.entries) {
            if (listedName != name) {
                continue;
            }
            if (digest == sha256) {
                return {qualification::SumOutcome::matches, digest};
            }
            check = {qualification::SumOutcome::differs, digest};
        }
    }
    return check;
}

}  // namespace tovrak3_cli
