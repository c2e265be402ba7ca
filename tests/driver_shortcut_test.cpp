// The driver passes over entries whose leading literals differ from the
// file's first bytes instead of running them. That must never change an
// answer: every input here is identified both ways, the plain way being each
// entry run in turn from a fresh reader, as the table is written.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fi/fi_host.h"
#include "io/reader.h"
#include "signature/interpreter.h"
#include "signature/table.h"
#include "support/corpus.h"

namespace {

// Every entry run in turn, nothing passed over.
uint16_t IdentifyEntryByEntry(const std::vector<uint8_t> &bytes, const char *extension) {
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "x"};
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, 0) != 0) return 0;
    uint8_t classId[16] = {};
    int32_t isStorage =
        io->GetInfo(io, IOINFO_ISSTORAGE, nullptr) == 0 && io->GetInfo(io, IOINFO_CLASSID, classId) == 0;
    FIReader *reader = FIReaderCreate(io);
    uint16_t id = 0;
    for (size_t i = 0; i < FISignatureEntryCount && id == 0; ++i)
        id = FIMatchSignature(FISignatureTable + FISignatureEntryStarts[i], reader, extension, isStorage, classId);
    FIReaderFree(reader);
    io->Close(io);
    return id == 0 ? FI_UNIDENTIFIED : id;
}

uint16_t IdentifyByDriver(const std::vector<uint8_t> &bytes, const char *name) {
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), name};
    uint16_t id = 0;
    FIIdFile(IOSPEC_MEMORY, &spec, 0, &id);
    return id;
}

uint8_t Satisfying(const FIHeadByte &t) {
    switch (t.test) {
        case kHeadDiffers: return uint8_t(t.a + 1);
        case kHeadAny: return 0;
        default: return t.a;
    }
}

// A byte that fails the test, if there is one.
bool Failing(const FIHeadByte &t, uint8_t *out) {
    for (unsigned c = 0; c < 256; ++c) {
        bool passes = (t.test == kHeadEquals && c == t.a) || (t.test == kHeadEither && (c == t.a || c == t.b)) ||
                      (t.test == kHeadInRange && c >= t.a && c <= t.b) || (t.test == kHeadDiffers && c != t.a) ||
                      t.test == kHeadAny;
        if (!passes) { *out = uint8_t(c); return true; }
    }
    return false;
}

// For each entry with byte tests up front: bytes that pass them all, the
// same with each tested byte made to fail, and the same cut short, all
// padded out with a filler; so every way of passing the shortcut or being
// passed over by it is met.
std::vector<std::vector<uint8_t>> InputsNearEveryHead() {
    std::vector<std::vector<uint8_t>> inputs = {{}, {0}, {0xFF}, std::vector<uint8_t>(600, 0)};
    for (size_t e = 0; e < FISignatureEntryCount; ++e) {
        const FIEntryHead &head = FISignatureEntryHeads[e];
        if (head.tested == 0 || head.offset > kReaderWindowSize) continue;
        for (uint8_t fill : {uint8_t(0), uint8_t(' '), uint8_t(0xFF)}) {
            std::vector<uint8_t> passing(head.offset + head.tested + 700, fill);
            for (size_t i = 0; i < head.tested; ++i) passing[head.offset + i] = Satisfying(head.bytes[i]);
            inputs.push_back(passing);
            for (size_t i = 0; i < head.tested; ++i) {
                std::vector<uint8_t> failing = passing;
                if (Failing(head.bytes[i], &failing[head.offset + i])) inputs.push_back(failing);
            }
            for (size_t cut = head.offset; cut < head.offset + head.tested; ++cut)
                inputs.emplace_back(passing.begin(), passing.begin() + long(cut));
        }
    }
    return inputs;
}

// Names whose extensions the EXT-first entries test, and one they do not.
const char *const kNames[][2] = {{"x", "\0\0\0"}, {"x.txt", "TXT"}, {"x.tga", "TGA"}, {"x.rbf", "RBF"},
                                 {"x.com", "COM"}, {"x.img", "IMG"}, {"x.hgl", "HGL"}, {"x.jsh", "JSH"},
                                 {"x.pwp", "PWP"}, {"x.wbm", "WBM"}, {"x.pgl", "PGL"}, {"x.hpg", "HPG"}};

TEST(DriverShortcut, AnswersAsIfEveryEntryRan) {
    for (const std::vector<uint8_t> &input : InputsNearEveryHead())
        for (const auto &name : kNames)
            ASSERT_EQ(IdentifyByDriver(input, name[0]), IdentifyEntryByEntry(input, name[1]))
                << name[0] << ": input of " << input.size() << " bytes starting "
                << (input.empty() ? -1 : int(input[0]));
}

TEST(DriverShortcut, AnswersAsIfEveryEntryRanOnTheCorpus) {
    namespace fs = std::filesystem;
    for (const fitest::CorpusFile &file : fitest::CorpusFiles()) {
        std::ifstream in(fs::path(fitest::CorpusDir()) / file.path, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(IdentifyByDriver(bytes, "x"), IdentifyEntryByEntry(bytes, "\0\0\0")) << file.path;
    }
}

}  // namespace
