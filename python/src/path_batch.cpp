#include "path_batch.h"

#include <system_error>

#include "identify.h"

namespace fipy {

PathBatch::PathBatch(const std::vector<std::string> &paths, uint32_t flags, unsigned threads, bool stopAtError)
    : paths_(paths), flags_(flags), stopAtError_(stopAtError), outcomes_(paths.size()) {
    if (threads == 0) threads = 1;
    if (threads > paths.size()) threads = paths.empty() ? 1 : unsigned(paths.size());
    workers_.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++running_;
        }
        try {
            workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error &) {
            std::lock_guard<std::mutex> lock(mutex_);
            --running_;
            if (!workers_.empty()) break;  // fewer threads than asked: the ones started share the work
            throw;
        }
    }
}

PathBatch::~PathBatch() { Cancel(); }

void PathBatch::Work() {
    // The stop flag is read before a path is claimed, and a claimed path is
    // always finished: so every path before a failing one is answered.
    while (!stop_.load(std::memory_order_relaxed)) {
        size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= paths_.size()) break;
        outcomes_[i] = IdentifyPath(paths_[i].c_str(), flags_);
        if (stopAtError_ && outcomes_[i].error != 0) stop_.store(true, std::memory_order_relaxed);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (--running_ == 0) ended_.notify_all();
}

bool PathBatch::WaitFor(std::chrono::milliseconds interval) {
    bool ended;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ended = ended_.wait_for(lock, interval, [this] { return running_ == 0; });
    }
    if (ended) Join();
    return ended;
}

void PathBatch::Cancel() {
    stop_.store(true, std::memory_order_relaxed);
    Join();
}

void PathBatch::Join() {
    for (std::thread &worker : workers_)
        if (worker.joinable()) worker.join();
}

}  // namespace fipy
