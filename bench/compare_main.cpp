// fid against libmagic and against the floor of reading a file at all, on
// one list of files, interleaved so that each file is hot in the page cache
// for all three and no tool gets a quieter machine than another.
//
//   fi_compare LIST [ROUNDS]    LIST: one path per line (bench/file-list.sh makes one)
//
// Prints files per second for each, the ratios, bytes fid read per file
// (through a metered host object), heap allocations per identification and
// the process's peak memory.
#include <fcntl.h>
#include <magic.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "fi/fi_host.h"
#include "support/metered_object.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kFloorRead = 4096;   // what any identifier must at least read
constexpr size_t kMinFiles = 10000;
constexpr int kDefaultRounds = 3;

std::vector<std::string> ReadList(const char *path) {
    std::vector<std::string> files;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) files.push_back(line);
    return files;
}

// The least work a content identifier can do: open, read one block, close.
void Floor(const std::string &path) {
    static thread_local char block[kFloorRead];
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return;
    ssize_t got = read(fd, block, sizeof block);
    (void)got;
    close(fd);
}

uint16_t Fid(const std::string &path) {
    uint16_t id = 0;
    FIIdFile(IOSPEC_PATH, path.c_str(), 0, &id);
    return id;
}

void Magic(magic_t cookie, const std::string &path) {
    const char *answer = magic_file(cookie, path.c_str());
    (void)answer;
}

struct Tally {
    double fid = 0, magic = 0, floor = 0;  // seconds
    // fid's time split by its answer: a format, or nothing claimed it.
    double fidClaimed = 0, fidUnclaimed = 0;
    uint64_t claimed = 0, unclaimed = 0;
};

template <typename F>
double Seconds(F &&work) {
    auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One pass over the list; the order of the three rotates with each file.
void TimedPass(const std::vector<std::string> &files, magic_t cookie, Tally &tally) {
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string &f = files[i];
        for (size_t k = 0; k < 3; ++k) {
            switch ((i + k) % 3) {
                case 0: {
                    uint16_t id = 0;
                    double t = Seconds([&] { id = Fid(f); });
                    tally.fid += t;
                    bool nothing = id == FI_UNIDENTIFIED || id == 0;
                    (nothing ? tally.fidUnclaimed : tally.fidClaimed) += t;
                    ++(nothing ? tally.unclaimed : tally.claimed);
                    break;
                }
                case 1: tally.magic += Seconds([&] { Magic(cookie, f); }); break;
                default: tally.floor += Seconds([&] { Floor(f); }); break;
            }
        }
    }
}

struct Reading {
    uint64_t bytes = 0, reads = 0, libraryAllocs = 0, identified = 0, files = 0;
};

// Untimed pass: what fid asked of the host, and what the library allocated.
Reading MeteredPass(const std::vector<std::string> &files) {
    Reading r;
    for (const std::string &f : files) {
        IOObject *inner = nullptr;
        if (IOOpen(&inner, IOSPEC_PATH, f.c_str(), 0) != 0) continue;
        fitest::HostMeter meter;
        IOObject *io = fitest::MeterObject(inner, &meter);
        if (io == nullptr) { inner->Close(inner); continue; }
        uint16_t id = 0;
        uint64_t before = fibench::Allocations();
        FIIdHandle(io, &id);
        r.libraryAllocs += fibench::Allocations() - before;
        io->Close(io);
        r.bytes += meter.bytesRead;
        r.reads += meter.reads;
        r.identified += id != FI_UNIDENTIFIED;
        ++r.files;
    }
    return r;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fi_compare LIST [ROUNDS]\n");
        return 2;
    }
    std::vector<std::string> files = ReadList(argv[1]);
    int rounds = argc > 2 ? std::atoi(argv[2]) : kDefaultRounds;
    if (files.size() < kMinFiles)
        std::fprintf(stderr, "fi_compare: warning: %zu files; the comparison wants at least %zu\n", files.size(),
                     kMinFiles);
    if (files.empty() || rounds < 1) return 2;

    magic_t cookie = magic_open(MAGIC_NONE);
    if (cookie == nullptr || magic_load(cookie, nullptr) != 0) {
        std::fprintf(stderr, "fi_compare: cannot load the magic database\n");
        return 1;
    }
    Tally warm;
    TimedPass(files, cookie, warm);  // fills the page cache and libmagic's lazy state
    Tally tally;
    for (int i = 0; i < rounds; ++i) TimedPass(files, cookie, tally);
    Reading r = MeteredPass(files);
    magic_close(cookie);

    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    double n = double(files.size()) * rounds;
    double fidRate = n / tally.fid, magicRate = n / tally.magic, floorRate = n / tally.floor;
    std::printf("files                 %zu x %d rounds\n", files.size(), rounds);
    std::printf("fid      files/s      %.0f\n", fidRate);
    std::printf("libmagic files/s      %.0f\n", magicRate);
    std::printf("floor    files/s      %.0f   (open, read %zu bytes, close)\n", floorRate, kFloorRead);
    std::printf("fid / libmagic        %.1fx\n", fidRate / magicRate);
    std::printf("floor / fid           %.2fx\n", floorRate / fidRate);
    auto micros = [](double seconds, uint64_t n) { return n == 0 ? 0.0 : 1e6 * seconds / double(n); };
    std::printf("fid per file          %.1f us: %.1f us when a format is found (%llu), %.1f us when nothing is (%llu)\n",
                micros(tally.fid, uint64_t(n)), micros(tally.fidClaimed, tally.claimed),
                static_cast<unsigned long long>(tally.claimed), micros(tally.fidUnclaimed, tally.unclaimed),
                static_cast<unsigned long long>(tally.unclaimed));
    std::printf("floor per file        %.1f us\n", micros(tally.floor, uint64_t(n)));
    std::printf("bytes read per file   %.0f   (%.2f host reads)\n", double(r.bytes) / double(r.files),
                double(r.reads) / double(r.files));
    std::printf("library allocations   %.3f per identification\n", double(r.libraryAllocs) / double(r.files));
    std::printf("identified            %.1f%% of %llu opened\n", 100.0 * double(r.identified) / double(r.files),
                static_cast<unsigned long long>(r.files));
    std::printf("peak memory           %ld KiB (whole process, libmagic's database included)\n", usage.ru_maxrss);
    return 0;
}
