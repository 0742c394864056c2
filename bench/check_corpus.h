// The checks' corpus, like a test station's calls: reference values and
// tolerances as short decimals over many decades, measured values with full
// binary noise on them, a few equal pairs, and now and then a value of the
// far decades. Two sizes from one generator: the cached corpus, 4,096 cases
// cycled, whose sequence a branch predictor learns, and the unseen one,
// 2^17 cases taken in a new order on every pass, far more than it can hold.
#ifndef TOVRAK3_MATH_BENCH_CHECK_CORPUS_H
#define TOVRAK3_MATH_BENCH_CHECK_CORPUS_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace bench {

struct CheckCase {
    double normValue;
    double reference;
    double measured;
    double tolerance;
};

constexpr size_t kCachedCases = 4096;
constexpr size_t kUnseenCases = size_t{1} << 17;

// A decimal of 1 to 5 significant digits between 1e-6 and 1e6.
inline double shortDecimal(std::mt19937_64& random) {
    const int digits = 1 + static_cast<int>(random() % 5);
    double mantissa = 1 + static_cast<double>(random() % 9);
    for (int i = 1; i < digits; ++i) {
        mantissa = mantissa * 10 + static_cast<double>(random() % 10);
    }
    const int exponent = static_cast<int>(random() % 13) - 6 - (digits - 1);
    return exponent < 0 ? mantissa / std::pow(10.0, -exponent) : mantissa * std::pow(10.0, exponent);
}

// The first `cases` cases of one fixed sequence: the cached corpus is the
// start of the unseen one.
inline std::vector<CheckCase> mixedCorpus(size_t cases) {
    std::mt19937_64 random(77);
    std::normal_distribution<double> noise(0.0, 1e-3);
    const double percentTolerances[] = {0.1, 0.25, 0.5, 1, 1.5, 2, 5, 10, 0.05, 0.001, 150};
    std::vector<CheckCase> corpus(cases);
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

// The cases of one pass in a new order: the cases stay in one array walked
// from front to back, so that memory is read the same way on both corpora.
inline void reshuffle(std::vector<CheckCase>& corpus, std::mt19937_64& random) {
    std::shuffle(corpus.begin(), corpus.end(), random);
}

// A pass in a new order within runs of equal tolerances: every branch that
// the tolerance decides goes the same way for a few thousand calls, while
// the rest stays unseen. What the percent check takes on it is the most that
// work on the tolerance's branches could save.
inline void reshuffleWithinTolerances(std::vector<CheckCase>& corpus, std::mt19937_64& random) {
    reshuffle(corpus, random);
    std::stable_sort(corpus.begin(), corpus.end(),
                     [](const CheckCase& a, const CheckCase& b) { return a.tolerance < b.tolerance; });
}

}  // namespace bench

#endif
