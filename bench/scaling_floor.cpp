// The floor of `fid -j N` on this machine: every file of a list opened, its
// first 4096 bytes read and closed, on N threads, with nothing identified,
// no folder listed and no order kept. Threads take runs of files from one
// counter, each with a descriptor table and credentials of its own, as
// fid's workers do. What fid's speed-up over -j 1 falls short of this
// one's is fid's own; what this one falls short of N is the machine's.
//
//   fi_scaling_floor LIST ROUNDS JOBS...   LIST: one path per line
// Prints, for each job count, the best of ROUNDS runs and its speed-up
// over the first job count given.
#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr size_t kFloorRead = 4096;   // what any identifier must at least read
constexpr size_t kRun = 128;          // files a thread takes at a time, as fid's runs

void OpenReadClose(const std::string &path) {
    static thread_local char block[kFloorRead];
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    ssize_t got = ::pread(fd, block, sizeof block, 0);
    (void)got;
    ::close(fd);
}

void TakeRuns(const std::vector<std::string> &paths, std::atomic<size_t> &next) {
    ::unshare(CLONE_FILES);
    int keep = ::prctl(PR_GET_KEEPCAPS, 0, 0, 0, 0);
    if (keep >= 0) ::prctl(PR_SET_KEEPCAPS, keep, 0, 0, 0);
    for (;;) {
        size_t start = next.fetch_add(kRun, std::memory_order_relaxed);
        if (start >= paths.size()) return;
        size_t end = std::min(paths.size(), start + kRun);
        for (size_t i = start; i < end; ++i) OpenReadClose(paths[i]);
    }
}

double RunOnce(const std::vector<std::string> &paths, unsigned jobs) {
    std::atomic<size_t> next{0};
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    threads.reserve(jobs);
    for (unsigned j = 0; j < jobs; ++j) threads.emplace_back([&] { TakeRuns(paths, next); });
    for (std::thread &t : threads) t.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s LIST ROUNDS JOBS...\n", argv[0]);
        return 2;
    }
    std::ifstream list(argv[1]);
    if (!list) {
        std::fprintf(stderr, "%s: %s: cannot be read\n", argv[0], argv[1]);
        return 1;
    }
    std::vector<std::string> paths;
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) paths.push_back(line);
    int rounds = std::max(1, std::atoi(argv[2]));
    double base = 0;
    std::printf("%zu files\n%4s %9s %8s %9s\n", paths.size(), "jobs", "seconds", "speedup", "per job");
    for (int a = 3; a < argc; ++a) {
        unsigned jobs = unsigned(std::max(1, std::atoi(argv[a])));
        double best = 0;
        for (int r = 0; r < rounds; ++r) {
            double t = RunOnce(paths, jobs);
            if (r == 0 || t < best) best = t;
        }
        if (base == 0) base = best;
        std::printf("%4u %9.3f %8.2f %9.2f\n", jobs, best, base / best, base / best / jobs);
    }
    return 0;
}
