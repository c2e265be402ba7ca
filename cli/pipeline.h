// Identification and folder walks on N threads with the outcomes reported
// in input order.
//
// The window holds what is not yet reported, in input order: runs of inputs
// and walk steps not yet taken. Each has a place, the number of the input
// or folder given and then its index in each folder on the way down, and
// places sort in input order. Workers take the earliest ready piece: a run
// they identify, a step they take (an entry looked at, a folder read),
// which puts what the folder holds in its place (the leading files, which
// the same worker identifies at once, then runs and steps for the rest).
// So a folder costs no hand-over of its own, and a walk goes as fast as the
// workers can take its steps, in any order, while the output keeps the
// order of the walk on one thread.
//
// Whichever worker completes the front of the window takes every completed
// piece off it and writes them with the lock released; one thread writes at
// a time, and frees nothing: what it wrote goes back to the thread that made
// it, which frees it the next time it takes a piece. Workers make the
// records of what they identify; the writer only copies them out. The
// window is bounded, so a huge tree never sits in memory at once: the
// producer waits while it holds its limit of inputs, and once
// that many outcomes wait for a slow piece before them, no folder is read
// further but the one at the front (runs already there are still
// identified). What it holds beyond the limit is at most the folders being
// read, as the walk on one thread holds the folders it is in. The main
// thread works too once everything is submitted. With one job there are no
// threads: each input is identified and reported as it is submitted, and
// folders are walked on the calling thread; with more, a run of files given
// alone (no folder, fewer than a run's worth) is identified on the calling
// thread too, once it is all in.
#pragma once

#include <sys/stat.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "options.h"
#include "outcome.h"
#include "place_key.h"
#include "progress.h"
#include "ready_queue.h"
#include "reporter.h"
#include "walk_task.h"

namespace fid {

class Pipeline {
public:
    Pipeline(const Options &options, Reporter &reporter, Progress &progress);
    ~Pipeline();
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;

    void Submit(Input &&input);
    // A folder to walk (-r), looked at already.
    void SubmitFolder(const std::string &root, const struct stat &st);
    // The producer is about to wait for more input: what it has submitted
    // goes to work now, and finished output is flushed, so that a
    // downstream reader is not kept waiting.
    void BeforeWaiting();
    // Waits for every input to be reported and stops the workers; the
    // progress line learns the total once every walk is read.
    void Finish();

private:
    // What identifying a run comes to: the outcomes and, made by the same
    // worker, their records as standard output shows them, so that the one
    // thread that writes only copies them out.
    struct Results {
        std::vector<Outcome> outcomes;
        std::string records;                // every outcome's record, in order
        std::vector<size_t> recordEnds;     // where each outcome's record ends in records

        // Room for the results of inputs, made by the thread that frees them.
        void Reserve(const std::vector<Input> &inputs);
    };
    struct Piece {
        std::vector<uint64_t> place;        // sorts in input order
        std::unique_ptr<Piece> next;        // the next in input order
        std::unique_ptr<WalkTask> task;     // a step not yet taken; null once taken, and for a run
        std::vector<Input> inputs;          // to identify, in order
        Results results;                    // theirs, once done
        size_t held = 0;                    // inputs, or 1 for an untaken step: what it holds in the window
        size_t unwritten = 0;               // once done, what it counts for against the window's limit
        unsigned maker = 0;                 // the thread that made its inputs, which frees it (see Return)
        bool claimed = false;               // a thread has taken it on
        bool done = false;
    };
    // A ready piece and its place's key, which the queue compares without
    // going through the piece but where two keys tie: claims are made under
    // the lock, on pieces long out of the cache.
    struct Ready {
        PlaceKey key;
        Piece *piece;
    };
    struct LaterPlace {
        bool operator()(const Ready &a, const Ready &b) const {
            if (KeysTell(a.key, b.key)) return KeyBefore(b.key, a.key);
            return PlaceBefore(b.key, b.piece->place, a.key, a.piece->place);
        }
    };
    using ReadyPieces = ReadyQueue<Ready, LaterPlace>;
    // What a taken step stands for: its leading inputs, identified by the
    // worker that took it, and the pieces that follow them.
    struct Expansion {
        std::vector<Input> leading;
        std::unique_ptr<Piece> first;
        Piece *last = nullptr;
        size_t leadingHeld = 0;             // the leading inputs, counted before they are identified
        size_t held = 0;
        size_t inputs = 0;
        size_t steps = 0;
    };

    enum class ProducerWait { None, Room };

    using Pieces = std::vector<std::unique_ptr<Piece>>;

    void SubmitPending();
    bool IdentifiesHere() const;
    void IdentifyHere(Input &input);
    void WaitForProducerLocked(std::unique_lock<std::mutex> &lock, ProducerWait wait);
    bool ProducerMayGoOnLocked() const;
    void Append(std::unique_ptr<Piece> piece);
    void WalkHere(const std::string &root, const struct stat &st);
    void PublishLocked(Piece *first, Piece *last);
    bool MayStartWorkerLocked() const;
    bool StartWorkerLocked();
    void Work(unsigned self);
    void WorkLocked(std::unique_lock<std::mutex> &lock, bool untilEmpty, unsigned self);
    Piece *ClaimLocked();
    bool MayReadFurther(const Piece *step) const;
    void Take(Piece &piece, std::unique_lock<std::mutex> &lock, unsigned self);
    Expansion Expand(Piece &piece, unsigned self);
    static void TakeRun(std::vector<WalkItem> &items, size_t &i, std::vector<Input> &run);
    void SpliceLocked(Piece &piece, Expansion &expansion);
    void IdentifyInto(std::vector<Input> &inputs, Results &results) const;
    void CompleteLocked(Piece &piece, std::unique_lock<std::mutex> &lock);
    void StepTakenLocked();
    void TakeReadyLocked(std::vector<std::unique_ptr<Piece>> &taken);
    void WriteReady(std::unique_lock<std::mutex> &lock);
    void WriteResults(const Results &results);
    void ReturnLocked(Pieces &written);
    void TakeReturnedLocked(unsigned self, Pieces &mine);

    const Options &options_;
    Reporter &reporter_;
    Progress &progress_;
    const unsigned jobs_;
    const bool withEvidence_;          // the output shows the evidence: identification fills it in
    const size_t windowLimit_;         // inputs the producer may have in the window, and outcomes
                                       // that may wait before folders are read further
    std::vector<Input> pending_;       // the producer's run being filled; no lock needed
    uint64_t inputsSeen_ = 0;          // every input submitted or found by a walk
    bool finished_ = false;
    std::mutex mutex_;
    std::condition_variable workAvailable_;
    std::condition_variable producerAwoken_;
    std::unique_ptr<Piece> front_;     // the window, in input order
    Piece *back_ = nullptr;
    uint64_t nextPlace_ = 0;           // of the next piece the producer appends
    ReadyPieces readyRuns_;
    ReadyPieces readySteps_;
    std::vector<Ready> publishedRuns_;   // what a publish puts in each queue, kept for their room
    std::vector<Ready> publishedSteps_;
    size_t held_ = 0;                  // inputs and untaken steps in the window
    size_t unwritten_ = 0;             // outcomes (at least one a piece) done but not yet written
    size_t stepsLeft_ = 0;             // steps not yet taken
    bool closing_ = false;
    unsigned idleWorkers_ = 0;         // workers waiting for a piece to claim
    bool heldBack_ = false;            // a worker waits for the window to shrink
    bool draining_ = false;            // the producer does the work, no worker having started
    bool producerWorks_ = false;       // the producer works too, everything submitted: one job fewer for workers
    ProducerWait producerWait_ = ProducerWait::None;   // what the producer waits for in the window
    bool producerWaiting_ = false;     // the producer waits for more input
    bool writing_ = false;             // a thread is writing outcomes, the lock released
    bool flushWanted_ = false;         // the producer asked for a flush that is not yet done
    std::vector<std::thread> workers_;
    // Pieces written, by the thread that made them (0 the producer, then
    // the workers in the order they started), which frees them.
    std::vector<Pieces> returned_;
};

}  // namespace fid
