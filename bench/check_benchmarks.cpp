// Both checks against the straightforward reference on a mixed corpus like
// a test station's: reference values and tolerances as short decimals over
// many decades, measured values with full binary noise on them, a few equal
// pairs, and now and then a value of the far decades.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "reference_math.h"
#include "tovrak3_math.h"

namespace {

struct CheckCase {
    double normValue;
    double reference;
    double measured;
    double tolerance;
};

// A decimal of 1 to 5 significant digits between 1e-6 and 1e6.
double shortDecimal(std::mt19937_64& random) {
    const int digits = 1 + static_cast<int>(random() % 5);
    double mantissa = 1 + static_cast<double>(random() % 9);
    for (int i = 1; i < digits; ++i) {
        mantissa = mantissa * 10 + static_cast<double>(random() % 10);
    }
    const int exponent = static_cast<int>(random() % 13) - 6 - (digits - 1);
    return exponent < 0 ? mantissa / std::pow(10.0, -exponent) : mantissa * std::pow(10.0, exponent);
}

std::vector<CheckCase> mixedCorpus() {
    std::mt19937_64 random(77);
    std::normal_distribution<double> noise(0.0, 1e-3);
    const double percentTolerances[] = {0.1, 0.25, 0.5, 1, 1.5, 2, 5, 10, 0.05, 0.001, 150};
    std::vector<CheckCase> corpus(4096);
    for (CheckCase& c : corpus) {
        c.reference = shortDecimal(random);
        switch (random() % 8) {
            case 0:
                c.measured = c.reference;
                break;
            case 1:
                c.measured = shortDecimal(random);
                break;
            case 2:
                c.measured = c.reference * 1e200 * (1 + noise(random));
                break;
            default:
                c.measured = c.reference * (1 + noise(random));
                break;
        }
        c.normValue = random() % 2 ? c.reference : shortDecimal(random);
        c.tolerance = random() % 2 ? shortDecimal(random) : percentTolerances[random() % 11];
    }
    return corpus;
}

template <int32_t (*check)(double, double, double, double*)>
void absoluteCheck(benchmark::State& state) {
    const std::vector<CheckCase> corpus = mixedCorpus();
    size_t i = 0;
    for (auto _ : state) {
        const CheckCase& c = corpus[i];
        double deviation;
        benchmark::DoNotOptimize(check(c.measured, c.reference, c.tolerance, &deviation));
        benchmark::DoNotOptimize(deviation);
        i = i + 1 == corpus.size() ? 0 : i + 1;  // no division in the timed loop
    }
}

template <int32_t (*check)(double, double, double, double, char*, char*)>
void percentCheck(benchmark::State& state) {
    const std::vector<CheckCase> corpus = mixedCorpus();
    size_t i = 0;
    for (auto _ : state) {
        const CheckCase& c = corpus[i];
        char toleranceText[10];
        char deviationText[10];
        benchmark::DoNotOptimize(
            check(c.normValue, c.reference, c.measured, c.tolerance, toleranceText, deviationText));
        benchmark::DoNotOptimize(toleranceText);
        benchmark::DoNotOptimize(deviationText);
        i = i + 1 == corpus.size() ? 0 : i + 1;  // no division in the timed loop
    }
}

int32_t libraryAbs(double measured, double reference, double tolerance, double* deviationOut) {
    return tovrak3Math_povCheckValueAbs(measured, reference, tolerance, deviationOut);
}

int32_t libraryProc(double normValue, double reference, double measured, double tolerance, char* toleranceText,
                    char* deviationText) {
    return tovrak3Math_povCheckValueProc(normValue, reference, measured, tolerance, toleranceText, deviationText);
}

}  // namespace

BENCHMARK(absoluteCheck<libraryAbs>)->Name("absCheck/library");
BENCHMARK(absoluteCheck<reference::povCheckValueAbs>)->Name("absCheck/reference");
BENCHMARK(percentCheck<libraryProc>)->Name("procCheck/library");
BENCHMARK(percentCheck<reference::povCheckValueProc>)->Name("procCheck/reference");
