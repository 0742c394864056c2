#include "block_pipeline.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <utility>

#include "failure.h"
#include "measurement_reader.h"
#include "record_boundaries.h"

// mingw-w64's run-time and WebAssembly have no std::thread: one thread
// checks the blocks there.
#if defined(_WIN32) || defined(__wasi__)
#define TOVRAK3_CLI_ONE_THREAD 1
#endif

#if !defined(TOVRAK3_CLI_ONE_THREAD)
#include <sched.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#endif

namespace tovrak3_cli {
namespace {

constexpr std::size_t kReadBytes = std::size_t{1} << 18;

// Cuts the input into blocks of whole records.
class BlockCutter {
public:
    BlockCutter(InputFile& input, char delimiter) : input_(input), boundaries_(delimiter), chunk_(kReadBytes) {}

    // A flag that ends a wait for a pipe's next bytes (by Stopped): a
    // run that has failed does not wait for its writer to close the pipe.
    void stop_on(const std::atomic<bool>* stopping) { stopping_ = stopping; }
    struct Stopped {};

    // The next block; false at the end of the input.
    bool next(Block& block) {
        if (ended_) {
            return false;
        }
        for (;;) {
            if (stopping_ != nullptr && input_.status().kind != FileKind::regular) {
                while (!input_.wait_readable(100)) {
                    if (stopping_->load()) {
                        throw Stopped{};
                    }
                }
            }
            std::size_t got = input_.read(chunk_.data(), chunk_.size());
            if (got == 0) {
                ended_ = true;
                if (pending_.empty() && !first_) {
                    return false;
                }
                hand_over(block, pending_.size());
                return true;
            }
            std::size_t cut = boundaries_.follow(std::string_view(chunk_.data(), got));
            std::size_t before = pending_.size();
            pending_.append(chunk_.data(), got);
            if (cut != std::string_view::npos) {
                hand_over(block, before + cut);
                lines_ = boundaries_.lines_at_cut();
                return true;
            }
            // A record beyond twice the reader's limit: the block's reader
            // fails within it, and nothing after it is read.
            if (pending_.size() > 2 * kLongestRecord) {
                ended_ = true;
                hand_over(block, pending_.size());
                return true;
            }
        }
    }

private:
    void hand_over(Block& block, std::size_t size) {
        block.text.assign(pending_, 0, size);
        pending_.erase(0, size);
        block.lines_before = lines_;
        block.first = first_;
        block.bytes_read = input_.bytes_read();
        first_ = false;
    }

    InputFile& input_;
    RecordBoundaries boundaries_;
    std::vector<char> chunk_;
    std::string pending_;
    std::uint64_t lines_ = 0;
    bool first_ = true;
    bool ended_ = false;
    const std::atomic<bool>* stopping_ = nullptr;
};

// What a job's failure is, as the program's own thread would report it:
// no exception leaves a job's thread.
void fail_block(Block& block, std::exception_ptr caught) {
    block.has_failure = true;
    try {
        std::rethrow_exception(std::move(caught));
    } catch (const std::bad_alloc&) {
        block.failure = "out of memory";
    } catch (const std::exception& failure) {
        block.failure = failure.what();
    }
}

void check_caught(const std::function<void(Block&)>& check, Block& block) {
    try {
        check(block);
    } catch (const std::exception&) {
        fail_block(block, std::current_exception());
    }
}

}  // namespace

#if defined(TOVRAK3_CLI_ONE_THREAD)
bool blocks_run_in_parallel() { return false; }
unsigned usable_processors() { return 1; }

void check_in_blocks(InputFile& input, char delimiter, unsigned /*jobs*/, const std::function<void(Block&)>& start,
                     const std::function<void(Block&)>& check, const std::function<void(Block&)>& write,
                     const std::function<void()>& /*idle*/) {
    BlockCutter cutter(input, delimiter);
    Block block;
    while (cutter.next(block)) {
        if (block.first) {
            start(block);
        }
        check_caught(check, block);
        write(block);
        block = Block();
    }
}
#else
bool blocks_run_in_parallel() { return true; }

unsigned usable_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? count : 1;
}

namespace {

struct Slot {
    Block block;
    bool taken = false;
    bool done = false;
};

class Pipeline {
public:
    Pipeline(InputFile& input, char delimiter, unsigned jobs) : cutter_(input, delimiter), jobs_(jobs) {
        cutter_.stop_on(&stop_reading_);
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;
    ~Pipeline() { stop(); }

    void run(const std::function<void(Block&)>& start, const std::function<void(Block&)>& check,
             const std::function<void(Block&)>& write, const std::function<void()>& idle) {
        // The first block on this thread: the header decides how the rest is checked.
        auto first = std::make_unique<Slot>();
        if (!read_caught(first->block)) {
            return;
        }
        if (first->block.has_failure) {
            write(first->block);
            return;
        }
        start(first->block);
        queue_.push_back(std::move(first));
        threads_.emplace_back([this] { read_all(); });
        for (unsigned job = 0; job < jobs_; ++job) {
            threads_.emplace_back([this, &check] { check_all(check); });
        }
        for (;;) {
            std::unique_ptr<Slot> slot;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                auto ready = [this] { return (!queue_.empty() && queue_.front()->done) || (ended_ && queue_.empty()); };
                if (!ready()) {
                    lock.unlock();
                    idle();
                    lock.lock();
                    changed_.wait(lock, ready);
                }
                if (queue_.empty()) {
                    break;
                }
                slot = std::move(queue_.front());
                queue_.pop_front();
            }
            changed_.notify_all();
            write(slot->block);
        }
        stop();
    }

private:
    // A read that fails is a block that fails; false at the end.
    bool read_caught(Block& block) {
        try {
            return cutter_.next(block);
        } catch (const std::exception&) {
            fail_block(block, std::current_exception());
            return true;
        }
    }

    void read_all() {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return stopping_ || queue_.size() < std::size_t{2} * jobs_; });
                if (stopping_) {
                    return;
                }
            }
            auto slot = std::make_unique<Slot>();
            bool more = false;
            try {
                more = read_caught(slot->block);
            } catch (const BlockCutter::Stopped&) {
                return;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            if (more) {
                // A block that failed to be read needs no check.
                slot->taken = slot->done = slot->block.has_failure;
                queue_.push_back(std::move(slot));
            }
            if (!more || queue_.back()->block.has_failure) {
                ended_ = true;
            }
            changed_.notify_all();
            if (ended_) {
                return;
            }
        }
    }

    void check_all(const std::function<void(Block&)>& check) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            Slot* slot = nullptr;
            changed_.wait(lock, [this, &slot] {
                if (stopping_) {
                    return true;
                }
                auto untaken = std::find_if(queue_.begin(), queue_.end(),
                                            [](const std::unique_ptr<Slot>& queued) { return !queued->taken; });
                if (untaken != queue_.end()) {
                    slot = untaken->get();
                    return true;
                }
                return ended_;
            });
            if (slot == nullptr) {
                return;
            }
            slot->taken = true;
            lock.unlock();
            check_caught(check, slot->block);
            slot->block.text = std::string();
            lock.lock();
            slot->done = true;
            changed_.notify_all();
        }
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        stop_reading_ = true;
        changed_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }

    BlockCutter cutter_;
    unsigned jobs_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Slot> > queue_;
    bool ended_ = false;     // the reader has queued its last block
    bool stopping_ = false;  // the writer is done, or has failed
    std::atomic<bool> stop_reading_{false};
    std::vector<std::thread> threads_;
};

}  // namespace

void check_in_blocks(InputFile& input, char delimiter, unsigned jobs, const std::function<void(Block&)>& start,
                     const std::function<void(Block&)>& check, const std::function<void(Block&)>& write,
                     const std::function<void()>& idle) {
#if defined(__GLIBC__)
    // Blocks of a few MiB come and go by the hundred: from the heap, kept
    // once freed, instead of mapped and unmapped each time, which costs a
    // page fault for every 4 KiB of every block (twice the time of the
    // checks themselves, in a virtual machine). The memory kept is what
    // the blocks in flight need anyway.
    (void)mallopt(M_MMAP_THRESHOLD, static_cast<int>(4 * kLongestRecord));
    (void)mallopt(M_TRIM_THRESHOLD, static_cast<int>(8 * kLongestRecord));
#endif
    Pipeline pipeline(input, delimiter, jobs);
    pipeline.run(start, check, write, idle);
}
#endif

}  // namespace tovrak3_cli
