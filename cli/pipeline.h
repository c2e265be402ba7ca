// Identification on N threads with the outcomes reported in input order.
//
// The producer (the thread that walks the inputs) submits inputs; they go to
// the workers in small batches, so that the hand-over costs little next to
// identification. Whichever worker completes the oldest outstanding batch
// takes every completed batch off the front of the window and writes them
// with the lock released; one thread writes at a time. The window is
// bounded, so a huge tree never sits in memory at once. With one job there
// are no threads: each input is identified and reported as it is submitted.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "outcome.h"
#include "reporter.h"

namespace fid {

class Pipeline {
public:
    Pipeline(unsigned jobs, Reporter &reporter);
    ~Pipeline();
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;

    void Submit(Input &&input);
    // The producer is about to wait for more input: what it has submitted
    // goes to work now, and finished output is flushed, so that a
    // downstream reader is not kept waiting.
    void BeforeWaiting();
    // Waits for every input to be reported and stops the workers.
    void Finish();

private:
    struct Batch {
        std::vector<Input> inputs;
        std::vector<Outcome> outcomes;
        bool done = false;
    };

    void SubmitPending();
    void StartWorkerLocked();
    void Work();
    void ClaimAndIdentify(std::unique_lock<std::mutex> &lock);
    std::vector<Outcome> TakeReadyLocked();
    void WriteReady(std::unique_lock<std::mutex> &lock);

    Reporter &reporter_;
    const unsigned jobs_;
    const size_t windowLimit_;
    std::vector<Input> pending_;       // the producer's batch being filled; no lock needed
    std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable roomAvailable_;
    std::deque<Batch> window_;         // window_[0] is batch number base_
    uint64_t base_ = 0;
    uint64_t nextToClaim_ = 0;
    bool closing_ = false;
    unsigned idleWorkers_ = 0;         // workers waiting for a batch to claim
    bool producerWaiting_ = false;
    bool writing_ = false;             // a thread is writing outcomes, the lock released
    bool flushWanted_ = false;         // the producer asked for a flush that is not yet done
    std::vector<std::thread> workers_;
};

}  // namespace fid
