// GoogleTest's Notification for a C++ library without std::mutex (mingw-w64
// with Win32 threads). GoogleTest uses it only in tests of its own threads.
#ifndef TOVRAK3_MATH_GTEST_WIN32_NOTIFICATION_H
#define TOVRAK3_MATH_GTEST_WIN32_NOTIFICATION_H

#ifdef __cplusplus
#include <atomic>

namespace testing {
namespace internal {

class Notification {
public:
    Notification() : notified_(false) {}
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { notified_.store(true); }
    void WaitForNotification() {
        while (!notified_.load()) {
        }
    }

private:
    std::atomic<bool> notified_;
};

}  // namespace internal
}  // namespace testing
#endif

#endif
