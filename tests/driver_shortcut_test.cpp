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
    FIReader *reader = FIReaderCreate(io);
    uint8_t noClass[16] = {};
    uint16_t id = 0;
    for (size_t i = 0; i < FISignatureEntryCount && id == 0; ++i)
        id = FIMatchSignature(FISignatureTable + FISignatureEntryStarts[i], reader, extension, 0, noClass);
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

// For each entry with leading literals: the literals themselves, each with
// one byte changed, and each cut short, padded out with a filler; so every
// way of failing or passing the shortcut is met.
std::vector<std::vector<uint8_t>> InputsNearEveryHead() {
    std::vector<std::vector<uint8_t>> inputs = {{}, {0}, {0xFF}, std::vector<uint8_t>(600, 0)};
    for (size_t e = 0; e < FISignatureEntryCount; ++e) {
        const FIEntryHead &head = FISignatureEntryHeads[e];
        if (head.literals == 0) continue;
        std::vector<uint8_t> exact(head.bytes, head.bytes + head.literals);
        for (uint8_t fill : {uint8_t(0), uint8_t(' '), uint8_t(0xFF)}) {
            std::vector<uint8_t> padded = exact;
            padded.resize(exact.size() + 700, fill);
            inputs.push_back(padded);
            for (size_t i = 0; i < head.literals; ++i) {
                std::vector<uint8_t> changed = padded;
                changed[i] ^= 0x20;
                inputs.push_back(changed);
            }
        }
        for (size_t cut = 1; cut < head.literals; ++cut) inputs.emplace_back(exact.begin(), exact.begin() + cut);
    }
    return inputs;
}

TEST(DriverShortcut, AnswersAsIfEveryEntryRan) {
    for (const std::vector<uint8_t> &input : InputsNearEveryHead())
        ASSERT_EQ(IdentifyByDriver(input, "x"), IdentifyEntryByEntry(input, "\0\0\0"))
            << "input of " << input.size() << " bytes starting " << (input.empty() ? -1 : int(input[0]));
}

TEST(DriverShortcut, AnswersAsIfEveryEntryRanOnTheCorpus) {
    namespace fs = std::filesystem;
    for (const fitest::CorpusFile &file : fitest::CorpusFiles()) {
        std::ifstream in(fs::path(fitest::CorpusDir()) / file.path, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Storages answer by class ID through the host; only byte streams compare.
        IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "x"};
        IOObject *io = nullptr;
        ASSERT_EQ(IOOpen(&io, IOSPEC_MEMORY, &spec, 0), 0);
        bool storage = io->GetInfo(io, IOINFO_ISSTORAGE, nullptr) == 0;
        io->Close(io);
        if (storage) continue;
        EXPECT_EQ(IdentifyByDriver(bytes, "x"), IdentifyEntryByEntry(bytes, "\0\0\0")) << file.path;
    }
}

}  // namespace
