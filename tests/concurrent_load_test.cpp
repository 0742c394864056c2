// Every export from eight threads at once under load: each thread makes its
// own mixed series of calls with its own outputs, and every output must match,
// bit for bit and byte for byte, the same series made one call after another.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "hard_inputs.h"
#include "tovrak3_math.h"

namespace {

// kLongestBlock bounds a translate block and sizes its frame: 64 results plus one guard element on
// each side.
constexpr int kThreads = 8;
constexpr int32_t kLongestBlock = 64;

// Calls per thread: 10^5. TOVRAK3_MATH_LOAD_CALLS sets fewer for the
// valgrind run, which serialises the threads and slows each call fiftyfold.
int callsPerThread() {
    // atoi gives 0 for text that is not a number, which the test's ASSERT_GT turns into a failure
    // rather than an empty run.
    if (const char* text = std::getenv("TOVRAK3_MATH_LOAD_CALLS")) {
        return std::atoi(text);
    }
    return 100000;
}

// All 65536 code words, read by every thread at once.
const std::vector<uint16_t>& allCodeWords() {
    // A function-local static is built once; here the sequential pass builds it before any thread
    // starts, and the threads only read it.
    static const std::vector<uint16_t> words = [] {
        std::vector<uint16_t> all(65536);
        for (size_t i = 0; i < all.size(); ++i) {
            // An odd factor is invertible modulo 2^16, so each 16-bit word appears exactly once,
            // in shuffled order.
            all[i] = static_cast<uint16_t>(i * 40503u);  // odd factor: a permutation
        }
        return all;
    }();
    return words;
}

// Export names the exported function a call makes; TextTargets says where the percent check writes
// its two texts, including null targets and one buffer for both.
enum class Export { kTranslate, kTranslateFloat, kCheckAbs, kCheckProc };
enum class TextTargets { kOwn, kToleranceNull, kDeviationNull, kBothNull, kOneShared };

// One drawn call. Translate reads arguments[0], the absolute check [0..2], the percent check
// [0..3]; unused fields stay zero from Call{}, so the failure report prints zeros for them.
struct Call {
    Export which;
    double arguments[4];
    float floatFullScale;
    size_t firstCode;
    int32_t count;
    bool deviationWanted;
    TextTargets texts;
};

// The same seed gives the same series, so the sequential and concurrent runs make identical calls.
std::vector<Call> drawCalls(uint64_t seed, int n) {
    testing_support::HardInputs inputs(seed);
    std::vector<Call> calls(static_cast<size_t>(n));
    for (Call& call : calls) {
        call = Call{};
        call.which = static_cast<Export>(inputs.pick(4));
        switch (call.which) {
            case Export::kTranslate:
            case Export::kTranslateFloat: {
                call.arguments[0] = inputs.value();
                call.floatFullScale = static_cast<float>(inputs.value());
                // Counts of zero, -1 and INT_MIN besides 1 and 1..64, so the translate exports
                // also meet blocks they must not write into.
                const int32_t counts[] = {0, -1, std::numeric_limits<int32_t>::min(), 1,
                                          1 + static_cast<int32_t>(inputs.pick(kLongestBlock))};
                call.count = counts[inputs.pick(5)];
                // firstCode is at most 65536 - 64 - 1, so even a 64-word block stays inside
                // allCodeWords().
                call.firstCode = inputs.pick(allCodeWords().size() - kLongestBlock);
                break;
            }
            case Export::kCheckAbs: {
                const double measured = inputs.value();
                call.arguments[0] = measured;
                // A third of the absolute checks compare a value with its neighbour one step
                // toward zero, the closest case short of equality.
                call.arguments[1] = inputs.pick(3) == 0 ? std::nextafter(measured, 0.0) : inputs.value();
                call.arguments[2] = inputs.value();
                call.deviationWanted = inputs.pick(4) != 0;
                break;
            }
            case Export::kCheckProc: {
                const double tolerance = inputs.tolerance();
                // With normValue 100 and reference 0 the deviation equals the measured value, so
                // it can be drawn relative to the tolerance.
                const bool shaped = inputs.pick(2) == 0;  // normValue 100, reference 0: deviation as drawn
                call.arguments[0] = shaped ? 100.0 : inputs.value();
                call.arguments[1] = shaped ? 0.0 : inputs.value();
                call.arguments[2] = shaped ? inputs.deviationFor(tolerance) : inputs.value();
                call.arguments[3] = tolerance;
                call.texts = static_cast<TextTargets>(inputs.pick(5));
                break;
            }
        }
    }
    return calls;
}

// Appends the raw bytes of everything a call hands back. Outputs go into
// buffers framed by guard bytes, and the whole frame is kept, so a stray
// write anywhere near an output shows as a difference.
class OutputLog {
public:
    // Runs the call into a guarded frame, counts stray writes, appends the frame and verdict, then
    // records where this call's bytes end so callAt can map back.
    void record(const Call& call) {
        switch (call.which) {
            case Export::kTranslate: {
                // Results start at element 1; element 0 and every element past count keep kGuard.
                std::array<double, kLongestBlock + 2> frame;
                frame.fill(kGuard);
                tovrak3Math_translateResults(call.arguments[0], &allCodeWords()[call.firstCode], frame.data() + 1,
                                             call.count);
                expectUntouchedPast(frame.data(), frame.size(), call.count, kGuard);
                append(frame.data(), sizeof frame);
                break;
            }
            case Export::kTranslateFloat: {
                std::array<float, kLongestBlock + 2> frame;
                frame.fill(static_cast<float>(kGuard));
                tovrak3Math_translateResultsFloat(call.floatFullScale, &allCodeWords()[call.firstCode],
                                                  frame.data() + 1, call.count);
                expectUntouchedPast(frame.data(), frame.size(), call.count, static_cast<float>(kGuard));
                append(frame.data(), sizeof frame);
                break;
            }
            case Export::kCheckAbs: {
                // frame[1] receives the deviation when one is wanted; frame[0] and frame[2] must
                // always keep the guard, and with no deviation wanted all three must.
                double frame[3] = {kGuard, kGuard, kGuard};
                const int32_t verdict =
                    tovrak3Math_povCheckValueAbs(call.arguments[0], call.arguments[1], call.arguments[2],
                                                 call.deviationWanted ? &frame[1] : nullptr);
                if (!call.deviationWanted) {
                    expectUntouchedPast(frame, 3, 0, kGuard);
                } else if (frame[0] != kGuard || frame[2] != kGuard) {
                    ++strayWrites_;
                }
                append(&verdict, sizeof verdict);
                append(frame, sizeof frame);
                break;
            }
            case Export::kCheckProc: {
                // The texts sit at offsets 8 and 26, ten bytes each, leaving filled bytes 0..7,
                // 18..25 and 36..47 around them.
                char frame[48];
                std::memset(frame, '\x5A', sizeof frame);
                char* toleranceText = frame + 8;
                char* deviationText = frame + 26;
                switch (call.texts) {
                    case TextTargets::kOwn:
                        break;
                    case TextTargets::kToleranceNull:
                        toleranceText = nullptr;
                        break;
                    case TextTargets::kDeviationNull:
                        deviationText = nullptr;
                        break;
                    case TextTargets::kBothNull:
                        toleranceText = deviationText = nullptr;
                        break;
                    case TextTargets::kOneShared:
                        // Both pointers then name frame + 26, so both texts land in one buffer;
                        // the logged bytes show the final state, compared between the two runs.
                        toleranceText = deviationText;
                        break;
                }
                const int32_t verdict =
                    tovrak3Math_povCheckValueProc(call.arguments[0], call.arguments[1], call.arguments[2],
                                                  call.arguments[3], toleranceText, deviationText);
                expectTextsInPlace(frame, sizeof frame, toleranceText, deviationText);
                append(&verdict, sizeof verdict);
                append(frame, sizeof frame);
                break;
            }
        }
        // Ends rise monotonically, one per call, which callAt relies on.
        ends_.push_back(bytes_.size());
    }

    const std::vector<unsigned char>& bytes() const { return bytes_; }
    int strayWrites() const { return strayWrites_; }
    // The index of the call whose output holds byte `offset`.
    size_t callAt(size_t offset) const {
        size_t call = 0;
        while (ends_[call] <= offset) {
            ++call;
        }
        return call;
    }

private:
    // Any write over a guard is seen, since guards are compared byte for byte rather than by
    // value.
    static constexpr double kGuard = -12345.678;

    // A block of `count` results starts at element 1; the rest is guard.
    template <typename Value>
    void expectUntouchedPast(const Value* frame, size_t size, int32_t count, Value guard) {
        // A count of zero or less writes nothing, so the whole frame must then hold the guard.
        const size_t written = count > 0 ? static_cast<size_t>(count) : 0;
        for (size_t i = 0; i < size; ++i) {
            // memcmp compares bit patterns, so a NaN or -0.0 written over a guard is seen too;
            // each frame adds at most one stray write.
            if ((i == 0 || i > written) && std::memcmp(&frame[i], &guard, sizeof guard) != 0) {
                ++strayWrites_;
                return;
            }
        }
    }

    // Each text stays inside its 10 bytes; the frame around them keeps its fill.
    void expectTextsInPlace(const char* frame, size_t size, const char* toleranceText, const char* deviationText) {
        for (size_t i = 0; i < size; ++i) {
            const char* at = frame + i;
            // In the shared case the two ten-byte windows coincide.
            const bool inText = (toleranceText != nullptr && at >= toleranceText && at < toleranceText + 10) ||
                                (deviationText != nullptr && at >= deviationText && at < deviationText + 10);
            if (!inText && *at != '\x5A') {
                ++strayWrites_;
                return;
            }
        }
        for (const char* text : {toleranceText, deviationText}) {
            // Each non-null text must end with a NUL within its ten bytes.
            if (text != nullptr && std::memchr(text, '\0', 10) == nullptr) {
                ++strayWrites_;
            }
        }
    }

    void append(const void* data, size_t size) {
        const auto* first = static_cast<const unsigned char*>(data);
        bytes_.insert(bytes_.end(), first, first + size);
    }

    std::vector<unsigned char> bytes_;
    std::vector<size_t> ends_;
    int strayWrites_ = 0;
};

TEST(ConcurrentLoad, EightThreadsGiveTheResultsOfOneCallAfterAnother) {
    const int calls = callsPerThread();
    ASSERT_GT(calls, 0);

    // series is built before any thread starts and only read afterwards; oneAfterAnother runs each
    // series on this thread alone, giving the expected bytes.
    std::vector<std::vector<Call>> series;
    std::vector<OutputLog> oneAfterAnother(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        series.push_back(drawCalls(0x70A0 + static_cast<uint64_t>(t), calls));
        for (const Call& call : series.back()) {
            oneAfterAnother[t].record(call);
        }
    }

    // All threads wait at the gate until every one of them is ready, so that
    // their series run at the same time.
    std::vector<OutputLog> atOnce(kThreads);
    // atOnce is sized before the threads start, so it never reallocates while they write; each
    // thread touches only atOnce[t] and series[t].
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, everything else by reference, which stays valid until the joins
        // below.
        threads.emplace_back([&, t] {
            // Each thread counts itself in, then spins with yield until all eight have arrived.
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            for (const Call& call : series[t]) {
                atOnce[t].record(call);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(oneAfterAnother[t].strayWrites(), 0) << "thread " << t << ", one after another";
        EXPECT_EQ(atOnce[t].strayWrites(), 0) << "thread " << t << ", at once";
        const std::vector<unsigned char>& expected = oneAfterAnother[t].bytes();
        const std::vector<unsigned char>& actual = atOnce[t].bytes();
        // ASSERT ends the test here, since a size mismatch would make the byte comparison below
        // read past the shorter log.
        ASSERT_EQ(actual.size(), expected.size()) << "thread " << t;
        const auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin());
        if (mismatch.first != actual.end()) {
            // Maps the first differing byte back to the call that logged it, so each thread
            // reports only its first differing call.
            const size_t call = atOnce[t].callAt(static_cast<size_t>(mismatch.first - actual.begin()));
            const Call& c = series[t][call];
            ADD_FAILURE() << "thread " << t << ", call " << call << " (export " << static_cast<int>(c.which)
                          << std::hexfloat << ", arguments " << c.arguments[0] << " " << c.arguments[1] << " "
                          << c.arguments[2] << " " << c.arguments[3] << ") differs from the same call made alone";
        }
    }
    std::printf("%d threads x %d calls: %d calls at once, compared with as many one after another\n", kThreads, calls,
                kThreads * calls);
}

}  // namespace
