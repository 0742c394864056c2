// Both checks against the straightforward reference, on the two corpora of
// check_corpus.h: the unseen one is the figure that counts; the cached one
// shows what a predictor that has learnt the sequence makes of it.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "check_corpus.h"
#include "reference_math.h"
#include "tovrak3_math.h"

namespace {

using bench::CheckCase;

// kGroupedByTolerance: the unseen cases in runs of equal tolerances.
enum class Corpus { kCached, kUnseen, kGroupedByTolerance };

// Made once each; the unseen corpus is reshuffled in place.
std::vector<CheckCase>& corpusOf(Corpus corpus) {
    static std::vector<CheckCase> cached = bench::mixedCorpus(bench::kCachedCases);
    static std::vector<CheckCase> unseen = bench::mixedCorpus(bench::kUnseenCases);
    return corpus == Corpus::kCached ? cached : unseen;  // the grouped order is the unseen cases
}

// One call of `check` an iteration, case after case. The cached corpus is
// cycled in its one order; the unseen one is taken in a new order (grouped
// or not) before the first pass and after every pass, outside the timing.
template <typename Check>
void overCorpus(benchmark::State& state, Corpus corpus, Check check) {
    static std::mt19937_64 shuffler(2026);
    std::vector<CheckCase>& cases = corpusOf(corpus);
    const bool unseen = corpus != Corpus::kCached;
    const auto newOrder = corpus == Corpus::kGroupedByTolerance ? bench::reshuffleWithinTolerances : bench::reshuffle;
    if (unseen) {
        newOrder(cases, shuffler);
    }
    size_t i = 0;
    for (auto _ : state) {
        check(cases[i]);
        if (++i == cases.size()) {
            i = 0;
            if (unseen) {
                state.PauseTiming();
                newOrder(cases, shuffler);
                state.ResumeTiming();
            }
        }
    }
}

template <int32_t (*check)(double, double, double, double*)>
void absoluteCheck(benchmark::State& state, Corpus corpus) {
    overCorpus(state, corpus, [](const CheckCase& c) {
        double deviation;
        benchmark::DoNotOptimize(check(c.measured, c.reference, c.tolerance, &deviation));
        benchmark::DoNotOptimize(deviation);
    });
}

template <int32_t (*check)(double, double, double, double, char*, char*)>
void percentCheck(benchmark::State& state, Corpus corpus) {
    overCorpus(state, corpus, [](const CheckCase& c) {
        char toleranceText[10];
        char deviationText[10];
        benchmark::DoNotOptimize(
            check(c.normValue, c.reference, c.measured, c.tolerance, toleranceText, deviationText));
        benchmark::DoNotOptimize(toleranceText);
        benchmark::DoNotOptimize(deviationText);
    });
}

int32_t libraryAbs(double measured, double reference, double tolerance, double* deviationOut) {
    return tovrak3Math_povCheckValueAbs(measured, reference, tolerance, deviationOut);
}

int32_t libraryProc(double normValue, double reference, double measured, double tolerance, char* toleranceText,
                    char* deviationText) {
    return tovrak3Math_povCheckValueProc(normValue, reference, measured, tolerance, toleranceText, deviationText);
}

// The unseen corpus first: its figures are the headline.
const bool kRegistered = [] {
    for (const auto& [name, corpus] : {std::pair{"unseen", Corpus::kUnseen}, std::pair{"cached", Corpus::kCached}}) {
        const std::string suffix = std::string("/") + name;
        benchmark::RegisterBenchmark(("absCheck/library" + suffix).c_str(), absoluteCheck<libraryAbs>, corpus);
        benchmark::RegisterBenchmark(("absCheck/reference" + suffix).c_str(),
                                     absoluteCheck<reference::povCheckValueAbs>, corpus);
        benchmark::RegisterBenchmark(("procCheck/library" + suffix).c_str(), percentCheck<libraryProc>, corpus);
        benchmark::RegisterBenchmark(("procCheck/reference" + suffix).c_str(),
                                     percentCheck<reference::povCheckValueProc>, corpus);
    }
    benchmark::RegisterBenchmark("procCheck/library/unseen-grouped-by-tolerance", percentCheck<libraryProc>,
                                 Corpus::kGroupedByTolerance);
    return true;
}();

}  // namespace
