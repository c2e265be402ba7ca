// Prints every answer that fid gives over a set of inputs, one line per
// input, so that two builds can be compared line by line: a change meant
// only to make identification faster must leave every line as it was
// (bench/differential.sh runs two builds and compares them).
//
//   fi_answers files LIST              each path of LIST, opened from disk
//   fi_answers generated SEEDS COUNT   COUNT inputs made in memory from the
//                                      files listed in SEEDS: cut short,
//                                      with bytes changed, spliced, and text
//                                      with chosen line endings and bytes
//
// Each line holds, for the text fallback off, on, and on with the extended
// catalogue: the format ID, what decided it, the deciding entry, the
// checker, the entries run, and the extended rule and character set.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fi/fi_host.h"

namespace {

struct Answer {
    uint16_t id = 0;
    FIExplanation why{};
};

constexpr uint32_t kModes[] = {0, FI_IDFLAG_TEXT, FI_IDFLAG_TEXT | FI_IDFLAG_EXTENDED};
constexpr size_t kModeCount = sizeof kModes / sizeof kModes[0];

Answer Identify(IOObject *io) {
    Answer a;
    FIIdHandleExplain(io, &a.id, &a.why);
    return a;
}

void Print(const std::string &key, const Answer (&modes)[kModeCount]) {
    std::printf("%s", key.c_str());
    for (const Answer &a : modes)
        std::printf("\t%u %u %u %u %u %u %u", a.id, a.why.decidedBy, a.why.entry, a.why.checker, a.why.entriesRun,
                    a.why.rule, a.why.charset);
    std::printf("\n");
}

std::vector<std::string> ReadList(const char *path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Every mode over one host object; the driver leaves it at 0 each time.
template <typename Open>
void AnswerBoth(UTOptionSet *set, const std::string &key, Open &&open) {
    Answer modes[kModeCount];
    for (size_t m = 0; m < kModeCount; ++m) {
        UTSetOption(set, FIOPT_IDFLAGS, kModes[m]);
        IOObject *io = nullptr;
        if (!open(&io)) {
            std::printf("%s\tunopened\n", key.c_str());
            return;
        }
        modes[m] = Identify(io);
        io->Close(io);
    }
    Print(key, modes);
}

int AnswerFiles(UTOptionSet *set, const char *list) {
    for (const std::string &path : ReadList(list))
        AnswerBoth(set, path, [&](IOObject **io) { return IOOpen(io, IOSPEC_PATH, path.c_str(), 1) == 0; });
    return 0;
}

// splitmix64: the same inputs on every machine and every build.
struct Random {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t Below(size_t n) { return n == 0 ? 0 : size_t(Next() % n); }
    uint8_t Byte() { return uint8_t(Next()); }
};

struct Seed {
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string BaseName(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Byte values at which the text heuristic and the checkers' scans turn.
constexpr uint8_t kTurningBytes[] = {0x00, 0x08, 0x09, 0x0A, 0x0C, 0x0D, 0x12, 0x1A, 0x1B, 0x20,
                                     0x40, 0x7F, 0x80, 0xA0, 0xE1, 0xFF, 0x0B, 0x0E, 0x0F, 0xAE};
// Lengths at which windows, blocks and scan limits end.
constexpr size_t kTurningLengths[] = {0,    1,    2,    3,    4,    5,    8,    16,   80,   128,  256,  511,
                                      512,  513,  1024, 2000, 2047, 2048, 2049, 4095, 4096, 4097, 8192, 12304};

uint8_t TurningByte(Random &r) { return kTurningBytes[r.Below(sizeof kTurningBytes)]; }

// Text of words, spaces and line ends, with a chance of at signs, high bytes,
// control characters and stray CRs; sized near the scan's limits.
std::vector<uint8_t> MakeText(Random &r) {
    static const char *const kEndings[] = {"\n", "\r\n", "\r", "\r\r\n", "\n\r"};
    size_t length = r.Below(2) ? kTurningLengths[r.Below(std::size(kTurningLengths))] + r.Below(3) : r.Below(6000);
    size_t ending = r.Below(std::size(kEndings));
    unsigned atChance = unsigned(r.Below(4)) * 10, oddChance = unsigned(r.Below(3)), mixEndings = unsigned(r.Below(2));
    std::vector<uint8_t> v;
    while (v.size() < length) {
        size_t roll = r.Below(1000);
        if (roll < atChance) v.push_back('@');
        else if (roll < atChance + 150) v.push_back(' ');
        else if (roll < atChance + 180) {
            const char *e = kEndings[mixEndings ? r.Below(std::size(kEndings)) : ending];
            v.insert(v.end(), e, e + std::strlen(e));
        } else if (roll < atChance + 180 + oddChance) v.push_back(TurningByte(r));
        else v.push_back(uint8_t('a' + r.Below(26)));
    }
    v.resize(length);
    return v;
}

std::vector<uint8_t> Variant(Random &r, const std::vector<Seed> &seeds, const Seed &seed, std::string *kind) {
    std::vector<uint8_t> v = seed.bytes;
    switch (r.Below(6)) {
        case 0: {  // cut short
            *kind = "cut";
            size_t n = r.Below(2) ? kTurningLengths[r.Below(std::size(kTurningLengths))] : r.Below(v.size() + 1);
            if (n < v.size()) v.resize(n);
            break;
        }
        case 1: {  // a few bytes changed, near the start more often
            *kind = "changed";
            size_t count = 1 + r.Below(8);
            for (size_t k = 0; k < count && !v.empty(); ++k) {
                size_t span = r.Below(2) ? std::min<size_t>(v.size(), 64) : v.size();
                v[r.Below(span)] = r.Below(2) ? TurningByte(r) : r.Byte();
            }
            break;
        }
        case 2: {  // the head of one file on the rest of another
            *kind = "spliced";
            const Seed &other = seeds[r.Below(seeds.size())];
            size_t keep = std::min(v.size(), r.Below(600));
            v.resize(keep);
            size_t from = r.Below(other.bytes.size() + 1);
            v.insert(v.end(), other.bytes.begin() + long(from), other.bytes.end());
            break;
        }
        case 3: {  // a run of one byte value written over a stretch
            *kind = "run";
            if (v.empty()) break;
            size_t at = r.Below(v.size()), len = std::min(v.size() - at, 1 + r.Below(300));
            std::memset(v.data() + at, TurningByte(r), len);
            break;
        }
        case 4:
            *kind = "text";
            v = MakeText(r);
            break;
        default: {  // text behind the first bytes of a file
            *kind = "text-after";
            std::vector<uint8_t> text = MakeText(r);
            v.resize(std::min(v.size(), r.Below(40)));
            v.insert(v.end(), text.begin(), text.end());
            break;
        }
    }
    return v;
}

int AnswerGenerated(UTOptionSet *set, const char *seedList, size_t count) {
    std::vector<Seed> seeds;
    for (const std::string &path : ReadList(seedList)) seeds.push_back({BaseName(path), ReadFile(path)});
    if (seeds.empty()) return 2;
    Random r{0x15u};
    for (size_t i = 0; i < count; ++i) {
        const Seed &seed = seeds[i % seeds.size()];
        std::string kind;
        std::vector<uint8_t> bytes = Variant(r, seeds, seed, &kind);
        std::string name = r.Below(8) == 0 ? BaseName(seeds[r.Below(seeds.size())].name) : seed.name;
        std::string key = std::to_string(i) + " " + kind + " " + name + " " + std::to_string(bytes.size());
        IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), name.c_str()};
        AnswerBoth(set, key, [&](IOObject **io) { return IOOpen(io, IOSPEC_MEMORY, &spec, 1) == 0; });
    }
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    UTOptionSet *set = UTCreateOptionSet();
    UTSetGlobalOptionSet(set);
    int status = 2;
    if (argc == 3 && std::strcmp(argv[1], "files") == 0) status = AnswerFiles(set, argv[2]);
    else if (argc == 4 && std::strcmp(argv[1], "generated") == 0)
        status = AnswerGenerated(set, argv[2], size_t(std::strtoull(argv[3], nullptr, 10)));
    else std::fprintf(stderr, "usage: fi_answers files LIST | fi_answers generated SEEDS COUNT\n");
    UTSetGlobalOptionSet(nullptr);
    UTFreeOptionSet(set);
    return status;
}
