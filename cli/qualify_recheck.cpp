// `qualify --recheck RECORD.json`: the daily check that the qualified state
// still holds. It runs no case: it hashes the library file and the table the
// record names and compares them with the record's SHA-256s.
#include <cstdio>
#include <string>
#include <vector>

#include "failure.h"
#include "qualification_record.h"
#include "qualify.h"
#include "sha256.h"
#include "whole_file.h"

namespace tovrak3_cli {

int run_recheck(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1 || arguments[0].empty() || arguments[0][0] == '-') {
        throw Failure("usage: tovrak3-math qualify --recheck RECORD.json");
    }
    const qualification::Record record = qualification::read_record(arguments[0], read_whole_file(arguments[0]));
    bool differs = false;
    bool unreadable = false;
    const std::pair<const char*, const qualification::RecordedFile*> files[] = {{"Library file", &record.library},
                                                                                {"Case table  ", &record.table}};
    for (const auto& [label, file] : files) {
        std::string line;
        try {
            const std::string bytes = read_whole_file(file->path);
            const std::string sha256 = sha256::hexDigest(bytes.data(), bytes.size());
            if (sha256 == file->sha256) {
                line = file->path + ": still the one qualified " + record.time + " (SHA-256 " + sha256 + ")";
            } else {
                differs = true;
                line = file->path + ": DIFFERS from the one qualified " + record.time + " (SHA-256 now " + sha256 +
                       ", qualified " + file->sha256 + ")";
            }
        } catch (const Failure& problem) {
            unreadable = true;
            line = std::string(problem.what()) + " (cannot judge)";
        }
        std::printf("%s  %s\n", label, line.c_str());
    }
    return unreadable ? kExitBadInput : differs ? kExitFailed : kExitDone;
}

}  // namespace tovrak3_cli
