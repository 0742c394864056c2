// Translation of a block, both members, against a memcpy of the same output
// bytes (the memory floor) and against the plain scalar loop.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "scalar_translation.h"
#include "tovrak3_math.h"

namespace {

// One full scale for every benchmark, so the library and the scalar loop translate the same
// inputs; with codes masked to 14 bits in the scalar loop, its results span -10 up to 9.9988.
constexpr double kFullScale = 10.0;

// The fixed seed 1234 makes every run draw the same code words, and each size's vector is the
// start of the same sequence.
std::vector<uint16_t> drawnCodeWords(size_t count) {
    std::mt19937 random(1234);
    std::vector<uint16_t> codes(count);
    for (uint16_t& code : codes) {
        // The cast keeps the low 16 bits of each 32-bit draw.
        code = static_cast<uint16_t>(random());  // bits 14 and 15 set at random too
    }
    return codes;
}

// Throughput counts output bytes: iterations times samples times result size, so 4096 doubles make
// 32768 bytes an iteration and the memcpy, scalar and library figures share one measure.
template <typename Result>
void finish(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) *
                            static_cast<int64_t>(sizeof(Result)));
}

// Codes and results are made before the timed loop, so only the call is timed; ClobberMemory keeps
// the compiler from dropping the stores into results.
void translateLibrary(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    const std::vector<uint16_t> codes = drawnCodeWords(static_cast<size_t>(count));
    std::vector<double> results(static_cast<size_t>(count));
    for (auto _ : state) {
        tovrak3Math_translateResults(kFullScale, codes.data(), results.data(), count);
        benchmark::ClobberMemory();
    }
    finish<double>(state);
}

void translateScalar(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    const std::vector<uint16_t> codes = drawnCodeWords(static_cast<size_t>(count));
    std::vector<double> results(static_cast<size_t>(count));
    for (auto _ : state) {
        scalarTranslate(kFullScale, codes.data(), results.data(), count);
        benchmark::ClobberMemory();
    }
    finish<double>(state);
}

// The memory floor copies as many result bytes as a translation writes, with no arithmetic; the
// source is filled with ones.
template <typename Result>
void copyOutputBytes(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    const std::vector<Result> source(count, Result(1));
    std::vector<Result> target(count);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), count * sizeof(Result));
        benchmark::ClobberMemory();
    }
    finish<Result>(state);
}

// The float export gets the full scale cast to float; 10 is exact in float, so it sees the same
// value as the double members.
void translateFloatLibrary(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    const std::vector<uint16_t> codes = drawnCodeWords(static_cast<size_t>(count));
    std::vector<float> results(static_cast<size_t>(count));
    for (auto _ : state) {
        tovrak3Math_translateResultsFloat(static_cast<float>(kFullScale), codes.data(), results.data(), count);
        benchmark::ClobberMemory();
    }
    finish<float>(state);
}

void translateFloatScalar(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    const std::vector<uint16_t> codes = drawnCodeWords(static_cast<size_t>(count));
    std::vector<float> results(static_cast<size_t>(count));
    for (auto _ : state) {
        scalarTranslateFloat(static_cast<float>(kFullScale), codes.data(), results.data(), count);
        benchmark::ClobberMemory();
    }
    finish<float>(state);
}

// Names read "<export>/<implementation>/<samples>"; the report divides each
// implementation by the yardsticks of the same export and size.
void blockSizes(benchmark::internal::Benchmark* b) { b->Arg(4096)->Arg(65536)->Arg(16777216); }

}  // namespace

// Every benchmark runs at 4096, 65536 and 16777216 samples; at the largest, the double output
// alone is 128 MiB.
BENCHMARK(translateLibrary)->Name("translate/library")->Apply(blockSizes);
BENCHMARK(translateScalar)->Name("translate/scalar")->Apply(blockSizes);
BENCHMARK(copyOutputBytes<double>)->Name("translate/memcpy")->Apply(blockSizes);
BENCHMARK(translateFloatLibrary)->Name("translateFloat/library")->Apply(blockSizes);
BENCHMARK(translateFloatScalar)->Name("translateFloat/scalar")->Apply(blockSizes);
BENCHMARK(copyOutputBytes<float>)->Name("translateFloat/memcpy")->Apply(blockSizes);
