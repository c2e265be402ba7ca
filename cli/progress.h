// The progress line on a terminal's standard error: files done, files per
// second and, once the total is known, the total and the time left; shown
// once a run has taken longer than its quiet period, redrawn in place and
// cleared at the end, or when Ctrl-C ends the run. Other writes to the
// terminal go through Above() so that they never land in the middle of it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

namespace fid {

struct ProgressSettings {
    std::chrono::milliseconds quietPeriod{1000};     // short runs show nothing
    std::chrono::milliseconds redrawInterval{200};
    int fd = STDERR_FILENO;                          // where the line is drawn
};

class Progress {
public:
    // Shown only when enabled (not -q) and settings.fd is a terminal.
    explicit Progress(bool enabled, ProgressSettings settings = {});
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    void Start();
    void Stop();                      // clears the line; idempotent
    void CountDone() { done_.fetch_add(1, std::memory_order_relaxed); }
    // The number of files the run comes to, once it is known.
    void SetTotal(uint64_t total) { total_.store(total, std::memory_order_relaxed); }

    // Runs write with the line cleared, so that its output stands alone.
    void Above(const std::function<void()> &write);

    bool Active() const { return enabled_; }

    // The line's text for done files of total (0: not known) after seconds.
    static std::string Line(uint64_t done, uint64_t total, double seconds);

private:
    void Loop();
    void DrawLocked();
    void ClearLocked();

    const bool enabled_;
    const ProgressSettings settings_;
    std::atomic<uint64_t> done_{0};
    std::atomic<uint64_t> total_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::thread thread_;
};

}  // namespace fid
