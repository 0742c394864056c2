// One line on stderr telling how far a long command has come: only when
// stderr is a terminal and the work has lasted more than a second, rewritten
// in place and cleared at the end, so logs and pipes never see it.
#ifndef TOVRAK3_CLI_PROGRESS_H
#define TOVRAK3_CLI_PROGRESS_H

#include <chrono>
#include <cstdint>

namespace tovrak3_cli {

class Progress {
public:
    // `unit`: what is counted ("rows", "code words"); `total_bytes`: the
    // input's size, 0 when unknown (a pipe).
    Progress(const char* unit, std::uint64_t total_bytes);
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    ~Progress() { finish(); }

    // Where the work stands; cheap enough to call for every block.
    void update(std::uint64_t bytes_read, std::uint64_t count) {
        if (enabled_) {
            draw(bytes_read, count);
        }
    }
    // Clears the line, if one was shown.
    void finish();

private:
    void draw(std::uint64_t bytes_read, std::uint64_t count);

    using Clock = std::chrono::steady_clock;
    const char* unit_;
    std::uint64_t total_bytes_;
    bool enabled_;
    Clock::time_point start_;
    Clock::time_point next_draw_;
    std::size_t shown_width_ = 0;
};

}  // namespace tovrak3_cli

#endif
