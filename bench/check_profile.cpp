// One check over one corpus, 2^17 calls and nothing else, for callgrind to
// count the library's instructions and simulated branch misses per call:
//   check_profile abs|proc cached|unseen
// The cached corpus is cycled 32 times in its one order, the unseen one
// taken once in a shuffled order, as the benchmarks take them.
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "check_corpus.h"
#include "tovrak3_math.h"

int main(int argc, char** argv) {
    const bool percent = argc == 3 && std::strcmp(argv[1], "proc") == 0;
    const bool unseen = argc == 3 && std::strcmp(argv[2], "unseen") == 0;
    if (argc != 3 || (!percent && std::strcmp(argv[1], "abs") != 0) ||
        (!unseen && std::strcmp(argv[2], "cached") != 0)) {
        std::fprintf(stderr, "usage: check_profile abs|proc cached|unseen\n");
        return 2;
    }
    std::vector<bench::CheckCase> cases = bench::mixedCorpus(unseen ? bench::kUnseenCases : bench::kCachedCases);
    if (unseen) {
        std::mt19937_64 shuffler(2026);
        bench::reshuffle(cases, shuffler);
    }
    int32_t failed = 0;
    for (size_t call = 0; call < bench::kUnseenCases; ++call) {
        const bench::CheckCase& c = cases[call % cases.size()];
        if (percent) {
            char toleranceText[10];
            char deviationText[10];
            failed += tovrak3Math_povCheckValueProc(c.normValue, c.reference, c.measured, c.tolerance, toleranceText,
                                                    deviationText);
        } else {
            double deviation;
            failed += tovrak3Math_povCheckValueAbs(c.measured, c.reference, c.tolerance, &deviation);
        }
    }
    std::printf("%zu calls, %d out of tolerance\n", bench::kUnseenCases, static_cast<int>(failed));
    return 0;
}
