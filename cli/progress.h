// The progress line on a terminal's standard error: files done and files per
// second, shown once a run has taken more than a second, redrawn in place and
// cleared at the end. Other writes to the terminal go through Above() so
// that they never land in the middle of it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace fid {

class Progress {
public:
    // Shown only when enabled (not -q) and standard error is a terminal.
    explicit Progress(bool enabled);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    void Start();
    void Stop();                      // clears the line; idempotent
    void CountDone() { done_.fetch_add(1, std::memory_order_relaxed); }

    // Runs write with the line cleared, so that its output stands alone.
    void Above(const std::function<void()> &write);

    bool Active() const { return enabled_; }

private:
    void Loop();
    void DrawLocked();
    void ClearLocked();

    const bool enabled_;
    std::atomic<uint64_t> done_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::thread thread_;
};

}  // namespace fid
