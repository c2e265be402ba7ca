// Where the time of identifying a file goes: the floor (open, read 4096
// bytes, close), fid on the file, fid's host alone (its open of the file,
// which reads the head, and its close: no identification), and fid on the
// same bytes held in memory, run back to back and run each right after the
// floor's open, read and close of that file (untimed). What fid on the
// file takes beyond its host is identification as a walk meets it, between
// system calls, with the reads past the head that entries and checkers
// make; in memory back to back it runs with the processor's caches and
// predictors as the last identification left them, and after the floor as
// a trip into the kernel for a file leaves them.
//
//   fi_split_cost LIST [ROUNDS] [FLAGS]   LIST: one path per line (bench/file-list.sh makes one)
//                                         FLAGS: the FI_IDFLAG_... bits (default 1, the text fallback)
// Files longer than kHeldBytes are left out: in memory they would be
// identified as shorter files than they are.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "fi/fi_host.h"
#include "floor_read.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kHeldBytes = size_t(1) << 20;
constexpr size_t kFilesPerTurn = 64;         // as fi_compare takes turns
constexpr int kDefaultRounds = 3;
// As fid -r opens what its walk lists: known to be a regular file.
constexpr uint32_t kOpenedAs = IOSPEC_REGULAR_PATH;

struct File {
    std::string path;
    std::vector<char> bytes;
};

bool ReadWhole(const std::string &path, std::vector<char> &bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bytes.resize(kHeldBytes + 1);
    size_t held = 0;
    for (ssize_t got; held < bytes.size() && (got = ::read(fd, bytes.data() + held, bytes.size() - held)) > 0;)
        held += size_t(got);
    ::close(fd);
    bytes.resize(held);
    return held <= kHeldBytes;
}

void Floor(const File &f) { fibench::ReadFloor(f.path.c_str()); }

void FidOnFile(const File &f) {
    uint16_t id = 0;
    FIIdFile(kOpenedAs, f.path.c_str(), 0, &id);
}

void HostAlone(const File &f) {
    IOObject *io = nullptr;
    if (IOOpen(&io, kOpenedAs, f.path.c_str(), 0) == 0 && io != nullptr) io->Close(io);
}

void FidInMemory(const File &f) {
    IOMemorySpec spec{f.bytes.data(), uint32_t(f.bytes.size()), f.path.c_str()};
    uint16_t id = 0;
    FIIdFile(IOSPEC_MEMORY, &spec, 0, &id);
}

enum Contestant { kFloor, kFid, kHost, kMemory, kMemoryAfterFloor, kContestants };
const char *const kNames[kContestants] = {"floor", "fid on the file", "fid's host alone", "fid in memory",
                                          "in memory, after the floor"};

double TimeTurn(int c, const std::vector<File> &files, size_t start, size_t end) {
    double seconds = 0;
    for (size_t i = start; i < end; ++i) {
        if (c == kMemoryAfterFloor) Floor(files[i]);
        auto before = Clock::now();
        switch (c) {
            case kFloor: Floor(files[i]); break;
            case kFid: FidOnFile(files[i]); break;
            case kHost: HostAlone(files[i]); break;
            default: FidInMemory(files[i]); break;
        }
        seconds += std::chrono::duration<double>(Clock::now() - before).count();
    }
    return seconds;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fi_split_cost LIST [ROUNDS] [FLAGS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : kDefaultRounds;
    const uint32_t flags = argc > 3 ? uint32_t(std::strtoul(argv[3], nullptr, 0)) : FI_IDFLAG_TEXT;
    std::vector<File> files;
    size_t leftOut = 0;
    std::ifstream in(argv[1]);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        File f{line, {}};
        if (ReadWhole(f.path, f.bytes)) files.push_back(std::move(f));
        else ++leftOut;
    }
    if (files.empty() || rounds < 1) return 2;
    UTOptionSet *set = UTCreateOptionSet();
    UTSetGlobalOptionSet(set);
    UTSetOption(set, FIOPT_IDFLAGS, flags);

    // The turns' order is shuffled from block to block, as fi_compare's:
    // whoever follows another on the same files finds them in the caches.
    std::array<int, kContestants> order;
    std::iota(order.begin(), order.end(), 0);
    std::minstd_rand shuffler(1);
    std::array<double, kContestants> seconds{};
    for (int round = 0; round <= rounds; ++round) {  // round 0 warms the page cache and the tables
        for (size_t start = 0; start < files.size(); start += kFilesPerTurn) {
            const size_t end = std::min(files.size(), start + kFilesPerTurn);
            std::shuffle(order.begin(), order.end(), shuffler);
            for (int c : order) {
                double s = TimeTurn(c, files, start, end);
                if (round > 0) seconds[c] += s;
            }
        }
    }
    const double n = double(files.size()) * rounds;
    std::printf("files %zu x %d rounds (%zu longer than %zu bytes left out), flags %u\n", files.size(), rounds, leftOut,
                kHeldBytes, flags);
    std::printf("%-26s %9s %8s\n", "", "us/file", "x floor");
    for (int c = 0; c < kContestants; ++c)
        std::printf("%-26s %9.2f %8.2f\n", kNames[c], 1e6 * seconds[c] / n, seconds[c] / seconds[kFloor]);
    std::printf("%-26s %9.2f %8.2f\n", "fid beyond its host", 1e6 * (seconds[kFid] - seconds[kHost]) / n,
                (seconds[kFid] - seconds[kHost]) / seconds[kFloor]);
    UTSetGlobalOptionSet(nullptr);
    UTFreeOptionSet(set);
    return 0;
}
