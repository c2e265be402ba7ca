#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace fid {
namespace {

constexpr auto kQuietPeriod = std::chrono::seconds(1);     // short runs show nothing
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);
constexpr const char *kClearLine = "\r\033[K";

}  // namespace

Progress::Progress(bool enabled) : enabled_(enabled && ::isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() { Stop(); }

void Progress::Start() {
    if (!enabled_) return;
    start_ = std::chrono::steady_clock::now();
    thread_ = std::thread([this] { Loop(); });
}

void Progress::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLocked();
}

void Progress::Above(const std::function<void()> &write) {
    if (!enabled_) { write(); return; }
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLocked();
    write();
}

void Progress::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, kQuietPeriod, [this] { return stopping_; })) return;
    while (!stopping_) {
        DrawLocked();
        wake_.wait_for(lock, kRedrawInterval, [this] { return stopping_; });
    }
}

void Progress::DrawLocked() {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    uint64_t done = done_.load(std::memory_order_relaxed);
    double rate = seconds > 0 ? double(done) / seconds : 0.0;
    std::fprintf(stderr, "%sfid: %llu done, %.0f files/s", kClearLine, static_cast<unsigned long long>(done), rate);
    std::fflush(stderr);
    drawn_ = true;
}

void Progress::ClearLocked() {
    if (!drawn_) return;
    std::fputs(kClearLine, stderr);
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace fid
