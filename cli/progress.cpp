/*
 * Draws a progress line on stderr, only when stderr is a terminal. It first appears after one
 * second and is redrawn at most every 200 ms, however often update is called. Each line is written
 * over the last with a carriage return and padded to the previous width, and finish, also run by
 * the destructor, blanks it.
 */
#include "progress.h"

#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <io.h>
#define TOVRAK3_CLI_ISATTY _isatty
#else
#include <unistd.h>
#define TOVRAK3_CLI_ISATTY isatty
#endif

namespace tovrak3_cli {
namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

// One decimal place: 1572864 bytes gives "1.5 MiB".
std::string mebibytes(std::uint64_t bytes) {
    char text[32];
    (void)std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

}  // namespace

Progress::Progress(const char* unit, std::uint64_t total_bytes)
    : unit_(unit), total_bytes_(total_bytes), enabled_(TOVRAK3_CLI_ISATTY(2) != 0), start_(Clock::now()) {
    next_draw_ = start_ + kQuietStart;
}

void Progress::draw(std::uint64_t bytes_read, std::uint64_t count) {
    Clock::time_point now = Clock::now();
    if (now < next_draw_) {
        return;
    }
    next_draw_ = now + kRedrawEvery;
    // The rate is the count over the whole time since construction, not since the last draw; the
    // first draw comes a second in, so the time is never zero.
    double seconds = std::chrono::duration<double>(now - start_).count();
    std::string line = "tovrak3-math: " + mebibytes(bytes_read);
    if (total_bytes_ > 0) {
        char share[16];
        (void)std::snprintf(
            share, sizeof share, " (%d%%)",
            static_cast<int>(100.0 * static_cast<double>(bytes_read) / static_cast<double>(total_bytes_)));
        line += " of " + mebibytes(total_bytes_) + share;
    }
    char rate[64];
    (void)std::snprintf(rate, sizeof rate, " read, %.0f %s/s", static_cast<double>(count) / seconds, unit_);
    line += rate;
    std::size_t width = line.size();
    // Spaces up to the previous width wipe the tail of a longer earlier line.
    if (width < shown_width_) {
        line.append(shown_width_ - width, ' ');
    }
    shown_width_ = width;
    (void)std::fprintf(stderr, "\r%s", line.c_str());
    (void)std::fflush(stderr);
}

void Progress::finish() {
    if (shown_width_ > 0) {
        (void)std::fprintf(stderr, "\r%s\r", std::string(shown_width_, ' ').c_str());
        (void)std::fflush(stderr);
        shown_width_ = 0;
    }
}

}  // namespace tovrak3_cli
