// fid against libmagic and against the floor of reading a file at all, on
// one list of files, interleaved a block of files at a time, so that each
// file is hot in the page cache for every contestant, none gets a quieter
// machine than another, and each runs with its own code in the processor's
// caches rather than in those another has just filled.
//
//   fi_compare LIST [ROUNDS]            LIST: one path per line (bench/file-list.sh makes one)
//   fi_compare --instructions LIST [FLAGS]
//                                       under callgrind (bench/instructions.sh): the
//                                       identifications of each outcome class between
//                                       two dumps of the counts; FLAGS the FI_IDFLAG_...
//                                       bits (default 1, the text fallback)
//
// Contestants: fid with the text fallback on, fid with it off, fid with the
// extended catalogue (and the text fallback), libmagic, the floor (open, read 4096 bytes, close) and
// fid's own I/O floor (open, the very reads that fid makes of that file,
// the lseek when it asks for the size, close: no identification). Prints files per second and time per file
// for each, by outcome class as well, with the bytes fid read per file,
// heap allocations per identification and the process's peak memory.
#include <fcntl.h>
#include <magic.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "floor_read.h"
#include "fi/fi_host.h"
#include "support/metered_object.h"

namespace {

using Clock = std::chrono::steady_clock;

// fid opens each file as `fid -r` opens what its walk lists: known to be a
// regular file (the list holds nothing else), on a file system whose sizes
// are what reading finds, so that the host need not look at it first.
constexpr uint32_t kOpenedAs = IOSPEC_REGULAR_PATH;
constexpr size_t kMinFiles = 12000;
constexpr int kDefaultRounds = 3;

// The reads that fid's host makes of a file, and its asking for the size,
// recorded once and replayed by fid's I/O floor.
struct Read {
    off_t offset;
    size_t size;
};
constexpr off_t kSizeAsked = -1;   // a Read that stands for the host's lseek to the end
std::vector<Read> *tRecording = nullptr;

}  // namespace

// The host reads files with pread and finds a size with lseek; these note
// each call while a recording is on, and call the system as it would.
extern "C" ssize_t pread(int fd, void *buffer, size_t size, off_t offset) {
    if (tRecording != nullptr) tRecording->push_back({offset, size});
    return syscall(SYS_pread64, fd, buffer, size, offset);
}
extern "C" ssize_t pread64(int fd, void *buffer, size_t size, off_t offset) { return pread(fd, buffer, size, offset); }
extern "C" off_t lseek(int fd, off_t offset, int whence) {
    if (tRecording != nullptr && whence == SEEK_END) tRecording->push_back({kSizeAsked, 0});
    return syscall(SYS_lseek, fd, offset, whence);
}
extern "C" off_t lseek64(int fd, off_t offset, int whence) { return lseek(fd, offset, whence); }

namespace {

enum Class { kText, kUnidentified, kElf, kByEntry, kByChecker, kClasses };
const char *const kClassNames[kClasses] = {"text", "unidentified", "ELF", "entry", "checker"};

struct File {
    std::string path;
    Class outcome = kUnidentified;
    std::vector<Read> reads;
};

std::vector<File> ReadList(const char *path) {
    std::vector<File> files;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) files.push_back(File{line, kUnidentified, {}});
    return files;
}

void SetFlags(UTOptionSet *set, uint32_t flags) { UTSetOption(set, FIOPT_IDFLAGS, flags); }

bool StartsWithElf(const std::string &path) {
    char magic[4] = {};
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    bool elf = read(fd, magic, 4) == 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
    close(fd);
    return elf;
}

// Outcome with the text fallback on, and the reads it took.
void Classify(UTOptionSet *set, File &f) {
    SetFlags(set, FI_IDFLAG_TEXT);
    IOObject *io = nullptr;
    std::vector<Read> reads;
    tRecording = &reads;
    if (IOOpen(&io, kOpenedAs, f.path.c_str(), 1) == 0) {
        uint16_t id = 0;
        FIExplanation why{};
        FIIdHandleExplain(io, &id, &why);
        io->Close(io);
        if (why.decidedBy == FI_DECIDED_TEXT && id == FI_TEXT) f.outcome = kText;
        else if (why.decidedBy == FI_DECIDED_ENTRY) f.outcome = kByEntry;
        else if (why.decidedBy == FI_DECIDED_CHECKER) f.outcome = kByChecker;
        else f.outcome = kUnidentified;
    }
    tRecording = nullptr;
    f.reads = std::move(reads);
    if (StartsWithElf(f.path)) f.outcome = kElf;
}

// The least work a content identifier can do: open, read one block, close.
void Floor(const File &f) { fibench::ReadFloor(f.path.c_str()); }

// What fid's host asks of the system for this file, without identifying it.
void IoFloor(const File &f) {
    static char block[1 << 16];
    int fd = open(f.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    for (const Read &r : f.reads) {
        if (r.offset == kSizeAsked) {
            off_t end = syscall(SYS_lseek, fd, 0, SEEK_END);
            (void)end;
            continue;
        }
        ssize_t got = syscall(SYS_pread64, fd, block, r.size < sizeof block ? r.size : sizeof block, r.offset);
        (void)got;
    }
    close(fd);
}

void Fid(UTOptionSet *set, uint32_t flags, const File &f) {
    SetFlags(set, flags);
    uint16_t id = 0;
    FIIdFile(kOpenedAs, f.path.c_str(), 0, &id);
}

void Magic(magic_t cookie, const File &f) {
    const char *answer = magic_file(cookie, f.path.c_str());
    (void)answer;
}

enum Contestant { kFidText, kFidNoText, kFidExtended, kMagic, kFloor, kIoFloor, kContestants };
const char *const kContestantNames[kContestants] = {"fid (text on)", "fid (text off)", "fid (extended)",
                                                    "libmagic",      "floor",          "fid I/O floor"};

struct Tally {
    double seconds[kContestants][kClasses] = {};
    uint64_t files[kClasses] = {};

    double Total(int c) const {
        double s = 0;
        for (int k = 0; k < kClasses; ++k) s += seconds[c][k];
        return s;
    }
    uint64_t Files() const {
        uint64_t n = 0;
        for (uint64_t f : files) n += f;
        return n;
    }
};

template <typename F>
double Seconds(F &&work) {
    auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double TimeOne(int c, UTOptionSet *set, magic_t cookie, const File &f) {
    switch (c) {
        case kFidText: return Seconds([&] { Fid(set, FI_IDFLAG_TEXT, f); });
        case kFidNoText: return Seconds([&] { Fid(set, 0, f); });
        case kFidExtended: return Seconds([&] { Fid(set, FI_IDFLAG_TEXT | FI_IDFLAG_EXTENDED, f); });
        case kMagic: return Seconds([&] { Magic(cookie, f); });
        case kFloor: return Seconds([&] { Floor(f); });
        default: return Seconds([&] { IoFloor(f); });
    }
}

// Files a contestant takes in a row before the next one has its turn: few
// enough that all of them meet the same load and page cache, enough that
// each runs with its own code and tables in the processor's caches, as it
// does when a program uses it alone (run file by file, whoever follows
// libmagic pays for the caches its database has filled).
constexpr size_t kFilesPerTurn = 64;

// The order of the turns is shuffled from block to block (the same shuffles
// on every run), so that each contestant follows each other one as often. A
// fixed rotation keeps who follows whom: the floor always came after
// libmagic and paid for the caches libmagic had filled, and fid with the
// text fallback always came after the floors and warmed its tables for the
// two other fid contestants.
constexpr unsigned kShuffleSeed = 1;

// One pass over the list, a block of files at a time: each contestant takes
// the block in turn, in a shuffled order.
void TimedPass(const std::vector<File> &files, UTOptionSet *set, magic_t cookie, Tally &tally) {
    std::array<int, kContestants> order;
    std::iota(order.begin(), order.end(), 0);
    static std::minstd_rand shuffler(kShuffleSeed);
    for (size_t start = 0; start < files.size(); start += kFilesPerTurn) {
        const size_t end = std::min(files.size(), start + kFilesPerTurn);
        for (size_t i = start; i < end; ++i) ++tally.files[files[i].outcome];
        std::shuffle(order.begin(), order.end(), shuffler);
        for (int c : order) {
            for (size_t i = start; i < end; ++i) tally.seconds[c][files[i].outcome] += TimeOne(c, set, cookie, files[i]);
        }
    }
}

struct Reading {
    uint64_t bytes = 0, reads = 0, libraryAllocs = 0, files = 0;
};

// Untimed pass: what fid asked of the host, and what the library allocated.
Reading MeteredPass(const std::vector<File> &files, UTOptionSet *set) {
    SetFlags(set, FI_IDFLAG_TEXT);
    Reading r;
    for (const File &f : files) {
        IOObject *inner = nullptr;
        if (IOOpen(&inner, kOpenedAs, f.path.c_str(), 0) != 0) continue;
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
        ++r.files;
    }
    return r;
}

double Micros(double seconds, uint64_t n) { return n == 0 ? 0.0 : 1e6 * seconds / double(n); }

void Report(const Tally &t, int rounds, const Reading &r, const std::vector<File> &files) {
    double n = double(t.Files());
    std::printf("files                 %zu x %d rounds\n", files.size(), rounds);
    std::printf("%-16s %10s %9s %8s\n", "", "files/s", "us/file", "x floor");
    double floorTime = t.Total(kFloor);
    for (int c = 0; c < kContestants; ++c)
        std::printf("%-16s %10.0f %9.2f %8.2f\n", kContestantNames[c], n / t.Total(c), Micros(t.Total(c), uint64_t(n)),
                    t.Total(c) / floorTime);
    std::printf("fid / libmagic        %.1fx (text fallback on), %.1fx (off), %.1fx (extended)\n",
                t.Total(kMagic) / t.Total(kFidText), t.Total(kMagic) / t.Total(kFidNoText),
                t.Total(kMagic) / t.Total(kFidExtended));
    std::printf("\nby outcome (that of fid with the text fallback on): us per file, and times the floor of the same files\n");
    std::printf("%-13s %7s %8s %7s %8s %7s %8s %7s %7s\n", "class", "files", "text on", "x floor", "off", "x floor",
                "extended", "x floor", "I/O fl.");
    for (int k = 0; k < kClasses; ++k) {
        uint64_t m = t.files[k];
        if (m == 0) continue;
        double fl = t.seconds[kFloor][k];
        std::printf("%-13s %7llu", kClassNames[k], static_cast<unsigned long long>(m / uint64_t(rounds)));
        for (int c : {int(kFidText), int(kFidNoText), int(kFidExtended)})
            std::printf(" %8.2f %7.2f", Micros(t.seconds[c][k], m), t.seconds[c][k] / fl);
        std::printf(" %7.2f\n", t.seconds[kIoFloor][k] / fl);
    }
    uint64_t preads = 0;
    uint64_t sizes = 0;
    for (const File &f : files)
        for (const Read &read : f.reads) ++(read.offset == kSizeAsked ? sizes : preads);
    std::printf("\nbytes read per file   %.0f   (%.2f host reads, %.2f system reads, %.2f sizes asked for)\n",
                double(r.bytes) / double(r.files), double(r.reads) / double(r.files),
                double(preads) / double(files.size()), double(sizes) / double(files.size()));
    std::printf("heap allocations      %.3f per identification, inside FIIdHandle (the host's, for storages, included)\n",
                double(r.libraryAllocs) / double(r.files));
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory           %ld KiB (whole process, libmagic's database included)\n", usage.ru_maxrss);
}

// Under callgrind started with --instr-atstart=no: the counts of each
// class's identifications (text fallback on) in a dump of their own.
int Instructions(std::vector<File> &files, UTOptionSet *set, uint32_t flags) {
    for (File &f : files) Classify(set, f);
    for (int k = 0; k < kClasses; ++k) {
        uint64_t n = 0;
        CALLGRIND_ZERO_STATS;
        CALLGRIND_START_INSTRUMENTATION;
        for (const File &f : files)
            if (f.outcome == k) {
                Fid(set, flags, f);
                ++n;
            }
        CALLGRIND_STOP_INSTRUMENTATION;
        char label[64];
        std::snprintf(label, sizeof label, "%s %llu", kClassNames[k], static_cast<unsigned long long>(n));
        CALLGRIND_DUMP_STATS_AT(label);
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    bool instructions = argc > 1 && std::strcmp(argv[1], "--instructions") == 0;
    if (argc < 2 + int(instructions)) {
        std::fprintf(stderr, "usage: fi_compare LIST [ROUNDS] | fi_compare --instructions LIST\n");
        return 2;
    }
    std::vector<File> files = ReadList(argv[1 + int(instructions)]);
    int rounds = !instructions && argc > 2 ? std::atoi(argv[2]) : kDefaultRounds;
    if (files.size() < kMinFiles)
        std::fprintf(stderr, "fi_compare: warning: %zu files; the comparison wants at least %zu\n", files.size(),
                     kMinFiles);
    if (files.empty() || rounds < 1) return 2;
    UTOptionSet *set = UTCreateOptionSet();
    UTSetGlobalOptionSet(set);
    if (instructions) {
        uint32_t flags = argc > 3 ? uint32_t(std::strtoul(argv[3], nullptr, 0)) : FI_IDFLAG_TEXT;
        return Instructions(files, set, flags);
    }

    magic_t cookie = magic_open(MAGIC_NONE);
    if (cookie == nullptr || magic_load(cookie, nullptr) != 0) {
        std::fprintf(stderr, "fi_compare: cannot load the magic database\n");
        return 1;
    }
    for (File &f : files) Classify(set, f);
    Tally warm;
    TimedPass(files, set, cookie, warm);  // fills the page cache and libmagic's lazy state
    Tally tally;
    for (int i = 0; i < rounds; ++i) TimedPass(files, set, cookie, tally);
    Reading r = MeteredPass(files, set);
    magic_close(cookie);
    Report(tally, rounds, r, files);
    UTSetGlobalOptionSet(nullptr);
    UTFreeOptionSet(set);
    return 0;
}
