#include "pipeline.h"

#include <linux/magic.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/vfs.h>

#include <algorithm>

#include "explanation.h"
#include "identify.h"
#include "walk.h"

namespace fid {
namespace {

// Inputs per run: identifying one takes microseconds, so handing them over
// one by one would spend as long on locks and wake-ups. The producer pays
// for every hand-over: 128 rather than 32 took a tenth off its time on a
// 188,000-file tree.
constexpr size_t kBatchSize = 128;
// Runs' worth of inputs, and of outcomes waiting to be written, in the
// window per worker: enough to keep every worker busy while a slow one
// holds up the front, little enough to bound memory.
constexpr size_t kBatchesPerJob = 8;

// What a folder of procfs lists (the process's own descriptors, its
// threads) depends on the thread that reads it: such a walk stays on the
// thread that walks with one job, so that it lists the same.
bool ListsItsReader(const std::string &path) {
    struct statfs fs;
    return ::statfs(path.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Tries for the window's lock this many times before sleeping on it: it is
// held for a microsecond or two at a time, far less than a sleep and a
// wake-up cost (on a virtual machine some 150 us), and on a big walk every
// worker takes it once a folder. With 15 workers, 200 tries still left one
// sleep on it per 150 files, and the run a twentieth slower; some tens of
// microseconds of trying leave only the sleeps a run has anyway.
constexpr int kLockSpins = 2000;

// Tells the processor that this thread is spinning, where it has a way to.
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Takes lock, spinning a little first.
void Relock(std::unique_lock<std::mutex> &lock) {
    for (int i = 0; i < kLockSpins; ++i) {
        if (lock.try_lock()) return;
        SpinPause();
    }
    lock.lock();
}

// ThreadSanitizer knows one table of descriptors for the whole process:
// given tables of their own, two workers' descriptors of the same number
// would look to it like one descriptor both use without synchronisation.
// Under it the workers share the process's table.
#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

// Every open file holds a reference to its opener's credentials, taken
// and dropped on one shared count when the threads share them: with many
// workers opening and closing, that count's cache line goes from processor
// to processor at every file. Setting the keep-capabilities flag to what
// it is already gives the thread a copy of its own, the same in every
// field, so nothing a user sees changes. Where it cannot be set, the
// worker shares the process's credentials as before.
void TakeOwnCredentials() {
    int keep = ::prctl(PR_GET_KEEPCAPS, 0, 0, 0, 0);
    if (keep >= 0) ::prctl(PR_SET_KEEPCAPS, keep, 0, 0, 0);
}

// Room a record takes besides its path, on average, in the text format
// ("PATH: NAME (ID)"): enough that a run's records are mostly made in the
// room made for them by the thread that frees them.
constexpr size_t kRecordBytesBeyondPath = 40;

// The producer's number among the threads that make pieces; workers follow it.
constexpr unsigned kProducer = 0;

}  // namespace

Pipeline::Pipeline(const Options &options, Reporter &reporter, Progress &progress)
    : options_(options),
      reporter_(reporter),
      progress_(progress),
      jobs_(options.jobs),
      withEvidence_(EvidenceShown(options)),
      windowLimit_(size_t(options.jobs) * kBatchesPerJob * kBatchSize) {
    if (jobs_ <= 1) return;
    // Workers start workers; the list must not move under a thread that reads it.
    workers_.reserve(jobs_);
    returned_.resize(jobs_ + 1);
    pending_.reserve(kBatchSize);
}

Pipeline::~Pipeline() {
    Finish();
    // One piece at a time: the chain is not torn down by recursion.
    while (front_ != nullptr) front_ = std::move(front_->next);
}

void Pipeline::Submit(Input &&input) {
    if (jobs_ <= 1) {
        IdentifyHere(input);
        return;
    }
    pending_.push_back(std::move(input));
    if (pending_.size() >= kBatchSize) SubmitPending();
}

void Pipeline::SubmitFolder(const std::string &root, const struct stat &st) {
    if (jobs_ <= 1 || ListsItsReader(root)) {
        WalkHere(root, st);
        return;
    }
    SubmitPending();
    auto piece = std::make_unique<Piece>();
    piece->task = std::make_unique<WalkTask>(WalkTask::Root(root, st));
    Append(std::move(piece));
}

void Pipeline::WalkHere(const std::string &root, const struct stat &st) {
    WalkFolder(root, st, options_, [this](Input &&input) {
        // Once standard output is gone (a reader that closed the pipe), the
        // rest is not identified: nobody would see it.
        if (reporter_.WriteErrno() == 0) Submit(std::move(input));
    });
}

void Pipeline::SubmitPending() {
    if (pending_.empty()) return;
    auto piece = std::make_unique<Piece>();
    piece->inputs = std::move(pending_);
    piece->results.Reserve(piece->inputs);
    pending_ = {};
    pending_.reserve(kBatchSize);
    Append(std::move(piece));
}

void Pipeline::Append(std::unique_ptr<Piece> piece) {
    Pieces mine;   // freed once the lock is released
    std::unique_lock<std::mutex> lock(mutex_);
    TakeReturnedLocked(kProducer, mine);
    WaitForProducerLocked(lock, ProducerWait::Room);
    producerWaiting_ = false;
    piece->place = {nextPlace_++};
    piece->held = piece->task ? 1 : piece->inputs.size();
    held_ += piece->held;
    if (piece->task) ++stepsLeft_;
    else inputsSeen_ += piece->inputs.size();
    Piece *appended = piece.get();
    if (back_ == nullptr) front_ = std::move(piece);
    else back_->next = std::move(piece);
    back_ = appended;
    PublishLocked(appended, appended);
    if (workers_.empty()) {
        // Not even one thread could be started: the work is done here.
        draining_ = true;
        WorkLocked(lock, true, kProducer);
        draining_ = false;
    }
}

// Makes the pieces from first to last ready, and wakes or starts workers
// for them. Workers start only while none waits for work, so a run over a
// few files starts few threads; but as many start as there are pieces no
// idle worker is woken for, so that a walk, whose first folders each give
// a handful of pieces, has all its workers in a few steps rather than one
// a folder.
void Pipeline::PublishLocked(Piece *first, Piece *last) {
    size_t count = 0;
    publishedRuns_.clear();
    publishedSteps_.clear();
    for (Piece *p = first;; p = p->next.get()) {
        (p->task ? publishedSteps_ : publishedRuns_).push_back({KeyOfPlace(p->place), p});
        ++count;
        if (p == last) break;
    }
    readyRuns_.PutIn(publishedRuns_);
    readySteps_.PutIn(publishedSteps_);
    size_t woken = std::min<size_t>(count, idleWorkers_);
    for (size_t i = 0; i < woken; ++i) workAvailable_.notify_one();
    for (size_t started = woken; started < count && MayStartWorkerLocked(); ++started)
        if (!StartWorkerLocked()) break;
}

bool Pipeline::MayStartWorkerLocked() const { return workers_.size() + (producerWorks_ ? 1 : 0) < jobs_; }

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
    if (finished_) return;
    finished_ = true;
    if (jobs_ <= 1) {
        progress_.SetTotal(inputsSeen_);
        return;
    }
    if (IdentifiesHere()) {
        for (Input &input : pending_) IdentifyHere(input);
        pending_.clear();
        progress_.SetTotal(inputsSeen_);
        return;
    }
    SubmitPending();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        closing_ = true;
        if (stepsLeft_ == 0) progress_.SetTotal(inputsSeen_);
        // With nothing more to submit, this thread works too, until the
        // window is empty; then no worker starts another, and the list of
        // workers holds still. It counts as one of the jobs: a worker more
        // would only take turns with it on the processors, and one preempted
        // while it holds the lock keeps every other waiting.
        producerWorks_ = true;
        WorkLocked(lock, true, kProducer);
    }
    workAvailable_.notify_all();
    for (std::thread &worker : workers_) worker.join();
    workers_.clear();
}

// Identifies the input on the calling thread and reports it at once.
void Pipeline::IdentifyHere(Input &input) {
    ++inputsSeen_;
    reporter_.Report(Identify(input, withEvidence_));
}

// Everything submitted is one run of files that nothing went ahead of (no
// folder, no run handed over): the calling thread identifies them, as with
// one job, since starting a worker and handing the run over costs more than
// identifying a run's worth of files. A single `fid FILE` starts no thread.
bool Pipeline::IdentifiesHere() const {
    return workers_.empty() && front_ == nullptr && pending_.size() <= kBatchSize;
}

// The producer waits for room in the window; it is woken only once there
// is room, not by every piece written.
void Pipeline::WaitForProducerLocked(std::unique_lock<std::mutex> &lock, ProducerWait wait) {
    producerWait_ = wait;
    producerAwoken_.wait(lock, [this] { return ProducerMayGoOnLocked(); });
    producerWait_ = ProducerWait::None;
}

bool Pipeline::ProducerMayGoOnLocked() const {
    switch (producerWait_) {
        case ProducerWait::None: return false;
        case ProducerWait::Room: return held_ < windowLimit_;
    }
    return false;
}

bool Pipeline::StartWorkerLocked() {
    try {
        unsigned self = unsigned(workers_.size()) + 1;
        workers_.emplace_back([this, self] { Work(self); });
        return true;
    } catch (...) {
        // Out of threads: the ones already running carry on.
        return false;
    }
}

void Pipeline::Work(unsigned self) {
    // A descriptor table of its own: the opens and closes of many workers
    // would otherwise queue on the one lock of the process's table. Where
    // that cannot be had, the worker shares the process's table as before.
    if (!kUnderThreadSanitizer) ::unshare(CLONE_FILES);
    TakeOwnCredentials();
    std::unique_lock<std::mutex> lock(mutex_);
    WorkLocked(lock, false, self);
}

// Claims and does pieces until there are none left: for a worker, once the
// producer is done and the window is empty; untilEmpty (the producer doing
// the work itself), once the window is empty. Called and returns with the
// lock held.
void Pipeline::WorkLocked(std::unique_lock<std::mutex> &lock, bool untilEmpty, unsigned self) {
    for (;;) {
        if (Piece *piece = ClaimLocked()) {
            Take(*piece, lock, self);
            continue;
        }
        if (!returned_[self].empty()) {
            // Nothing to do but free what was written of this thread's.
            Pieces mine;
            TakeReturnedLocked(self, mine);
            lock.unlock();
            mine.clear();
            Relock(lock);
            continue;
        }
        // Not while the last pieces are being written: they come back to be
        // freed here, rather than all on one thread once the workers are gone.
        if (front_ == nullptr && !writing_ && (closing_ || untilEmpty)) return;
        if (!readySteps_.empty()) heldBack_ = true;
        ++idleWorkers_;
        workAvailable_.wait(lock);
        --idleWorkers_;
    }
}

// The earliest ready piece, leaving a step that would read further into a
// full window; null when there is none to claim.
Pipeline::Piece *Pipeline::ClaimLocked() {
    Piece *run = readyRuns_.empty() ? nullptr : readyRuns_.top().piece;
    Piece *step = readySteps_.empty() ? nullptr : readySteps_.top().piece;
    bool stepFirst = step != nullptr && (run == nullptr || LaterPlace()(readyRuns_.top(), readySteps_.top()));
    Piece *claimed = stepFirst && MayReadFurther(step) ? step : run;
    if (claimed == nullptr) return nullptr;
    (claimed == step ? readySteps_ : readyRuns_).pop();
    claimed->claimed = true;
    return claimed;
}

// A full window is read further only at its front, which keeps the output
// moving however far the rest has got.
// The parts of a big folder read already read nothing further: they are
// taken whatever the window holds, each once every ready run before it is
// claimed, as any step is.
bool Pipeline::MayReadFurther(const Piece *step) const {
    return unwritten_ < windowLimit_ || step == front_.get() || step->task->ReadsNothing();
}

// Does a claimed piece with the lock released. Called and returns with the
// lock held.
void Pipeline::Take(Piece &piece, std::unique_lock<std::mutex> &lock, unsigned self) {
    Pieces mine;
    TakeReturnedLocked(self, mine);
    if (piece.task != nullptr) {
        lock.unlock();
        mine.clear();
        Expansion expansion = Expand(piece, self);
        // Nothing after the leading inputs: they are identified before the
        // lock is taken again, once for the whole folder.
        bool alone = expansion.first == nullptr;
        Results results;
        if (alone) IdentifyInto(expansion.leading, results);
        Relock(lock);
        SpliceLocked(piece, expansion);
        if (alone) piece.results = std::move(results);
        if (alone || piece.inputs.empty()) {
            CompleteLocked(piece, lock);
            return;
        }
    }
    lock.unlock();
    mine.clear();
    IdentifyInto(piece.inputs, piece.results);
    Relock(lock);
    CompleteLocked(piece, lock);
}

// Moves the inputs from items[i] on, up to a run's worth and up to the next
// step, into run, which is sized for them at once; i moves past them.
void Pipeline::TakeRun(std::vector<WalkItem> &items, size_t &i, std::vector<Input> &run) {
    size_t end = i;
    while (end < items.size() && items[end].task == nullptr && end - i < kBatchSize) ++end;
    run.reserve(end - i);
    for (; i < end; ++i) run.push_back(std::move(items[i].input));
}

// Takes the piece's step: its leading inputs, up to a run's worth, and the
// pieces for the rest, in order, placed under the piece's own place.
Pipeline::Expansion Pipeline::Expand(Piece &piece, unsigned self) {
    std::vector<WalkItem> items;
    // Once standard output is gone, a walk goes no further: nobody would see it.
    if (reporter_.WriteErrno() == 0) items = TakeStep(*piece.task, options_);
    piece.task.reset();
    piece.maker = self;
    Expansion expansion;
    size_t i = 0;
    TakeRun(items, i, expansion.leading);
    expansion.inputs = expansion.held = expansion.leadingHeld = expansion.leading.size();
    uint64_t index = 0;
    while (i < items.size()) {
        auto next = std::make_unique<Piece>();
        next->maker = self;
        next->place = piece.place;
        next->place.push_back(index++);
        if (items[i].task != nullptr) {
            next->task = std::move(items[i++].task);
            next->held = 1;
            ++expansion.steps;
        } else {
            TakeRun(items, i, next->inputs);
            next->results.Reserve(next->inputs);
            next->held = next->inputs.size();
            expansion.inputs += next->inputs.size();
        }
        expansion.held += next->held;
        Piece *added = next.get();
        if (expansion.first == nullptr) expansion.first = std::move(next);
        else expansion.last->next = std::move(next);
        expansion.last = added;
    }
    return expansion;
}

// Puts what a step came to in its place: the leading inputs in the piece
// itself, the rest after it, ready.
void Pipeline::SpliceLocked(Piece &piece, Expansion &expansion) {
    held_ -= piece.held;
    piece.held = expansion.leadingHeld;
    held_ += expansion.held;
    inputsSeen_ += expansion.inputs;
    stepsLeft_ += expansion.steps;
    piece.inputs = std::move(expansion.leading);
    if (expansion.first != nullptr) {
        Piece *first = expansion.first.get();
        expansion.last->next = std::move(piece.next);
        if (back_ == &piece) back_ = expansion.last;
        piece.next = std::move(expansion.first);
        PublishLocked(first, expansion.last);
    }
    StepTakenLocked();
}

void Pipeline::StepTakenLocked() {
    --stepsLeft_;
    // Every walk read and nothing more to come: the total is known.
    if (stepsLeft_ == 0 && closing_) progress_.SetTotal(inputsSeen_);
}

// The inputs, emptied by identification, stay with the piece, to be freed
// with it by the thread that made them.
void Pipeline::IdentifyInto(std::vector<Input> &inputs, Results &results) const {
    results.Reserve(inputs);
    for (Input &input : inputs) {
        results.outcomes.push_back(Identify(input, withEvidence_));
        reporter_.FormatRecord(results.outcomes.back(), results.records);
        results.recordEnds.push_back(results.records.size());
    }
}

void Pipeline::Results::Reserve(const std::vector<Input> &inputs) {
    if (outcomes.capacity() >= inputs.size()) return;
    size_t pathBytes = 0;
    for (const Input &input : inputs) pathBytes += input.path.size();
    outcomes.reserve(inputs.size());
    recordEnds.reserve(inputs.size());
    records.reserve(pathBytes + inputs.size() * kRecordBytesBeyondPath);
}

void Pipeline::CompleteLocked(Piece &piece, std::unique_lock<std::mutex> &lock) {
    piece.done = true;
    piece.unwritten = std::max<size_t>(piece.results.outcomes.size(), 1);
    unwritten_ += piece.unwritten;
    if (&piece == front_.get()) WriteReady(lock);
}

// Takes the completed pieces off the front of the window, in order, into
// taken (their outcomes are read with the lock released), and makes room
// for the producer and for workers held back.
void Pipeline::TakeReadyLocked(std::vector<std::unique_ptr<Piece>> &taken) {
    while (front_ != nullptr && front_->done) {
        held_ -= front_->held;
        unwritten_ -= front_->unwritten;
        std::unique_ptr<Piece> done = std::move(front_);
        front_ = std::move(done->next);
        taken.push_back(std::move(done));
    }
    if (taken.empty()) return;
    if (front_ == nullptr) back_ = nullptr;
    if (ProducerMayGoOnLocked()) producerAwoken_.notify_one();
    // All done: the workers are let go once it is written (WriteReady).
    if (front_ == nullptr && (closing_ || draining_)) return;
    if (heldBack_ && unwritten_ < windowLimit_) {
        heldBack_ = false;
        workAvailable_.notify_all();
    } else if (heldBack_ && front_ != nullptr && !front_->claimed && front_->task != nullptr) {
        workAvailable_.notify_one();   // the front may be read further whatever the window holds
    }
}

// Writes what is ready with the lock released, so that workers go on
// claiming and finishing pieces while output waits on a terminal or a pipe.
// One thread writes at a time, which keeps the input order: one that finds
// another writing leaves its pieces to it, and the writer looks again
// before it gives the turn up. Called and returns with the lock held.
void Pipeline::WriteReady(std::unique_lock<std::mutex> &lock) {
    if (writing_) return;
    writing_ = true;
    std::vector<std::unique_ptr<Piece>> taken;
    for (;;) {
        TakeReadyLocked(taken);
        // Output waits in a buffer while more is coming; once everything
        // submitted is out and the producer waits for input, it goes out now.
        bool flush = flushWanted_ || (!taken.empty() && front_ == nullptr && producerWaiting_);
        flushWanted_ = false;
        if (taken.empty() && !flush) break;
        lock.unlock();
        for (const std::unique_ptr<Piece> &piece : taken)
            WriteResults(piece->results);
        if (flush) reporter_.Flush();
        Relock(lock);
        ReturnLocked(taken);
    }
    writing_ = false;
    if (front_ == nullptr && (closing_ || draining_)) workAvailable_.notify_all();   // all written: the workers may go
}

void Pipeline::WriteResults(const Results &results) {
    std::string_view records = results.records;
    size_t begin = 0;
    for (size_t i = 0; i < results.outcomes.size(); ++i) {
        size_t end = results.recordEnds[i];
        reporter_.ReportFormatted(results.outcomes[i], records.substr(begin, end - begin));
        begin = end;
    }
}

// Hands the pieces written back to the threads that made them. Freed by
// the writer, every path and run would go back to another thread's heap
// under that heap's lock, and the one thread that writes would wait on it.
void Pipeline::ReturnLocked(Pieces &written) {
    for (std::unique_ptr<Piece> &piece : written) returned_[piece->maker].push_back(std::move(piece));
    written.clear();
}

// The pieces returned to thread self, moved to mine to be freed with the lock released.
void Pipeline::TakeReturnedLocked(unsigned self, Pieces &mine) {
    if (returned_[self].empty()) return;
    mine.swap(returned_[self]);
}

}  // namespace fid
