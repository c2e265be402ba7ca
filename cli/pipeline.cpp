#include "pipeline.h"

#include <sched.h>

#include "identify.h"

namespace fid {
namespace {

// Inputs per hand-over: identifying one takes microseconds, so handing them
// over one by one would spend as long on locks and wake-ups. The walking
// thread pays for every hand-over and is the one thread all others wait
// on: 128 rather than 32 took a tenth off its time on a 188,000-file tree.
constexpr size_t kBatchSize = 128;
// Batches in flight per worker: enough to keep every worker busy while a
// slow one holds up the front, little enough to bound memory.
constexpr size_t kBatchesPerJob = 8;

}  // namespace

Pipeline::Pipeline(unsigned jobs, Reporter &reporter)
    : reporter_(reporter), jobs_(jobs), windowLimit_(size_t(jobs) * kBatchesPerJob) {
    if (jobs_ <= 1) return;
    workers_.reserve(jobs_);
    pending_.reserve(kBatchSize);
}

Pipeline::~Pipeline() { Finish(); }

void Pipeline::Submit(Input &&input) {
    if (jobs_ <= 1) {
        reporter_.Report(Identify(input));
        return;
    }
    pending_.push_back(std::move(input));
    if (pending_.size() >= kBatchSize) SubmitPending();
}

void Pipeline::SubmitPending() {
    if (pending_.empty()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    roomAvailable_.wait(lock, [this] { return window_.size() < windowLimit_; });
    producerWaiting_ = false;
    window_.push_back(Batch{std::move(pending_), {}, false});
    pending_ = {};
    pending_.reserve(kBatchSize);
    // Workers start as batches arrive and only while none waits for work,
    // so a run over a few files starts few threads, and a new thread is not
    // started where an idle one would take the batch.
    if (idleWorkers_ == 0 && workers_.size() < jobs_) StartWorkerLocked();
    if (workers_.empty()) {
        // Not even one thread could be started: identify here instead.
        ClaimAndIdentify(lock);
        return;
    }
    bool wake = idleWorkers_ != 0;
    lock.unlock();
    if (wake) workAvailable_.notify_one();
}

void Pipeline::BeforeWaiting() {
    if (jobs_ <= 1) {
        reporter_.Flush();
        return;
    }
    SubmitPending();
    std::unique_lock<std::mutex> lock(mutex_);
    producerWaiting_ = true;
    flushWanted_ = true;
    WriteReady(lock);
}

void Pipeline::Finish() {
    if (jobs_ <= 1) return;
    SubmitPending();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    workAvailable_.notify_all();
    for (std::thread &worker : workers_) worker.join();
    workers_.clear();
}

void Pipeline::StartWorkerLocked() {
    try {
        workers_.emplace_back([this] { Work(); });
    } catch (...) {
        // Out of threads: the ones already running carry on.
    }
}

void Pipeline::Work() {
    // A descriptor table of its own: the opens and closes of many workers
    // would otherwise queue on the one lock of the process's table. Where
    // that cannot be had, the worker shares the process's table as before.
    ::unshare(CLONE_FILES);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idleWorkers_;
        workAvailable_.wait(lock, [this] { return closing_ || nextToClaim_ < base_ + window_.size(); });
        --idleWorkers_;
        if (nextToClaim_ >= base_ + window_.size()) return;   // closing, nothing left to claim
        ClaimAndIdentify(lock);
    }
}

// Takes the next unclaimed batch, identifies it with the lock released, and
// writes whatever that completes. Called and returns with the lock held.
void Pipeline::ClaimAndIdentify(std::unique_lock<std::mutex> &lock) {
    uint64_t number = nextToClaim_++;
    std::vector<Input> inputs = std::move(window_[number - base_].inputs);
    lock.unlock();
    std::vector<Outcome> outcomes;
    outcomes.reserve(inputs.size());
    for (Input &input : inputs) outcomes.push_back(Identify(input));
    lock.lock();
    // Batches before `number` may have been reported meanwhile; the index
    // is taken again under the lock.
    Batch &batch = window_[number - base_];
    batch.outcomes = std::move(outcomes);
    batch.done = true;
    if (number == base_) WriteReady(lock);
}

// Takes the completed batches off the front of the window, in order, and
// makes room for the producer.
std::vector<Outcome> Pipeline::TakeReadyLocked() {
    std::vector<Outcome> ready;
    while (!window_.empty() && window_.front().done) {
        for (Outcome &outcome : window_.front().outcomes) ready.push_back(std::move(outcome));
        window_.pop_front();
        ++base_;
    }
    if (!ready.empty()) roomAvailable_.notify_one();
    return ready;
}

// Writes what is ready with the lock released, so that workers go on
// claiming and finishing batches while output waits on a terminal or a pipe.
// One thread writes at a time, which keeps the input order: one that finds
// another writing leaves its batches to it, and the writer looks again
// before it gives the turn up. Called and returns with the lock held.
void Pipeline::WriteReady(std::unique_lock<std::mutex> &lock) {
    if (writing_) return;
    writing_ = true;
    for (;;) {
        std::vector<Outcome> ready = TakeReadyLocked();
        // Output waits in a buffer while more is coming; once everything
        // submitted is out and the producer waits for input, it goes out now.
        bool flush = flushWanted_ || (!ready.empty() && window_.empty() && producerWaiting_);
        flushWanted_ = false;
        if (ready.empty() && !flush) break;
        lock.unlock();
        for (const Outcome &outcome : ready) reporter_.Report(outcome);
        if (flush) reporter_.Flush();
        lock.lock();
    }
    writing_ = false;
}

}  // namespace fid
