// Identification of a list of paths on a pool of threads, answers in input
// order. Nothing here touches Python: the caller releases the GIL and polls.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outcome.h"

namespace fipy {

class PathBatch {
public:
    // Starts identifying at once on up to `threads` threads (at least one).
    // With stopAtError, no path is started after one fails; every path
    // before the first that failed still gets its answer.
    PathBatch(const std::vector<std::string> &paths, uint32_t flags, unsigned threads, bool stopAtError);
    ~PathBatch();
    PathBatch(const PathBatch &) = delete;
    PathBatch &operator=(const PathBatch &) = delete;

    // Waits at most `interval` for the batch to end; true when it has.
    bool WaitFor(std::chrono::milliseconds interval);
    // Starts no more paths, and waits for those under way.
    void Cancel();

    // Valid once the batch has ended: one per path. A path never started
    // (after Cancel, or after a failure under stopAtError) is left as 0.
    const std::vector<Outcome> &Outcomes() const { return outcomes_; }

private:
    void Work();
    void Join();

    const std::vector<std::string> &paths_;
    uint32_t flags_;
    bool stopAtError_;
    std::vector<Outcome> outcomes_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable ended_;
    unsigned running_ = 0;
    std::vector<std::thread> workers_;
};

}  // namespace fipy
