#include "progress.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "summary.h"

namespace fid {
namespace {

constexpr const char kClearLine[] = "\r\033[K";
constexpr uint64_t kSecondsPerMinute = 60;
constexpr uint64_t kMinutesShownAsSeconds = 2;
constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Where the line is drawn while it is on the screen, for the signal
// handler; -1 when no line is drawn. Set by the drawing thread, read in a
// handler on any thread: a lock-free atomic is safe for both.
std::atomic<int> gDrawnOn{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may read it");
struct sigaction gPrevious[std::size(kInterruptSignals)];

void WriteAll(int fd, const char *text, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, text, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        size -= size_t(n);
    }
}

// Ctrl-C (or a TERM or HUP) while the line is up: clear it, then end as the
// signal would have ended fid, with the handler it had before.
extern "C" void ClearAndReraise(int signal) {
    int fd = gDrawnOn.load();
    if (fd >= 0) WriteAll(fd, kClearLine, sizeof kClearLine - 1);
    for (size_t i = 0; i < std::size(kInterruptSignals); ++i)
        if (kInterruptSignals[i] == signal) ::sigaction(signal, &gPrevious[i], nullptr);
    ::raise(signal);
}

void InstallHandlers() {
    struct sigaction action{};
    action.sa_handler = ClearAndReraise;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kInterruptSignals); ++i) {
        ::sigaction(kInterruptSignals[i], nullptr, &gPrevious[i]);
        // A signal ignored when fid started (nohup, a background job) stays ignored.
        if (gPrevious[i].sa_handler == SIG_IGN) continue;
        ::sigaction(kInterruptSignals[i], &action, nullptr);
    }
}

void RestoreHandlers() {
    for (size_t i = 0; i < std::size(kInterruptSignals); ++i) {
        if (gPrevious[i].sa_handler == SIG_IGN) continue;
        ::sigaction(kInterruptSignals[i], &gPrevious[i], nullptr);
    }
}

std::string TimeLeft(double seconds) {
    auto whole = uint64_t(seconds + 0.5);
    if (whole < kMinutesShownAsSeconds * kSecondsPerMinute) return std::to_string(whole) + " s left";
    return std::to_string((whole + kSecondsPerMinute / 2) / kSecondsPerMinute) + " min left";
}

}  // namespace

Progress::Progress(bool enabled, ProgressSettings settings)
    : enabled_(enabled && ::isatty(settings.fd) == 1), settings_(settings) {}

Progress::~Progress() { Stop(); }

void Progress::Start() {
    if (!enabled_) return;
    start_ = std::chrono::steady_clock::now();
    InstallHandlers();
    thread_ = std::thread([this] { Loop(); });
}

void Progress::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (!thread_.joinable()) return;
    thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLocked();
    RestoreHandlers();
}

void Progress::Above(const std::function<void()> &write) {
    if (!enabled_) { write(); return; }
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLocked();
    write();
}

void Progress::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, settings_.quietPeriod, [this] { return stopping_; })) return;
    while (!stopping_) {
        DrawLocked();
        wake_.wait_for(lock, settings_.redrawInterval, [this] { return stopping_; });
    }
}

std::string Progress::Line(uint64_t done, uint64_t total, double seconds) {
    double rate = seconds > 0 ? double(done) / seconds : 0.0;
    std::string line = "fid: " + GroupedCount(done);
    if (total >= done && total > 0) line += " of " + GroupedCount(total);
    line += " done, " + GroupedCount(uint64_t(rate + 0.5)) + " files/s";
    if (total >= done && total > 0 && rate > 0) line += ", " + TimeLeft(double(total - done) / rate);
    return line;
}

void Progress::DrawLocked() {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::string line = kClearLine + Line(done_.load(std::memory_order_relaxed),
                                         total_.load(std::memory_order_relaxed), seconds);
    gDrawnOn.store(settings_.fd);
    WriteAll(settings_.fd, line.data(), line.size());
    drawn_ = true;
}

void Progress::ClearLocked() {
    if (!drawn_) return;
    WriteAll(settings_.fd, kClearLine, sizeof kClearLine - 1);
    gDrawnOn.store(-1);
    drawn_ = false;
}

}  // namespace fid
