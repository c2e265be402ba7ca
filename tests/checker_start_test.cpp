// The dispatch says of each checker where it starts reading, and the driver
// believes it: before a checker that places the reader itself, or one that
// never moves the reader, it does not bring the reader to where the entries
// before would have left it. So each such checker must give the same answer
// from wherever the reader stands, and one that places the reader must leave
// it the same way whatever the start; one that never moves it must not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fi/fi_host.h"
#include "io/head_cache.h"
#include "io/reader.h"
#include "signature/dispatch.h"
#include "support/corpus.h"
#include "support/identification.h"

namespace {

using fisig::ReaderStart;

// Where the reader stands when the checker is called: as a fresh
// identification leaves it, just past the end of a short file, inside the
// head with the host elsewhere, at the end, far past the end, and in a
// window read from the host beyond the head.
enum class Start { kFresh, kAfter641, kInsideHostMoved, kAtEnd, kFarPast, kHostWindow };
constexpr Start kStarts[] = {Start::kFresh,  Start::kAfter641, Start::kInsideHostMoved,
                             Start::kAtEnd,  Start::kFarPast,  Start::kHostWindow};

void PutReader(FIReader *r, IOObject *io, Start start) {
    switch (start) {
        case Start::kFresh: break;
        case Start::kAfter641: FIReaderSeek(r, 641, IOSEEK_SET); FIGetByte(r); break;
        case Start::kInsideHostMoved:
            FIReaderSeek(r, 3, IOSEEK_SET);
            FIGetByte(r);
            io->Seek(io, IOSEEK_SET, 77);
            break;
        case Start::kAtEnd: FIReaderSeek(r, 0, IOSEEK_END); FIGetByte(r); break;
        case Start::kFarPast: FIReaderSeek(r, 50000, IOSEEK_SET); FIGetByte(r); FIGetByte(r); break;
        case Start::kHostWindow: FIReaderSeek(r, 13000, IOSEEK_SET); FIGetByte(r); break;
    }
}

struct After {
    uint16_t answer;
    bool readerUntouched;
    uint32_t tell;
    std::vector<uint16_t> next;
};

After RunFrom(const fisig::CheckerRow &row, const std::vector<uint8_t> &bytes, Start start) {
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "x.bin"};
    IOObject *io = nullptr;
    After after{};
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, 0) != 0) return after;
    {
        fitest::InIdentification id(io);
        FIHeadCacheFill(id.ctx.head, kReaderWindowSize);
        FIReader *r = id.reader();
        PutReader(r, io, start);
        const FIReader before = *r;
        after.answer = row.check(r);
        after.readerUntouched = r->bytesLeft == before.bytesLeft && r->windowLen == before.windowLen &&
                                r->windowPos == before.windowPos && r->cursor == before.cursor &&
                                r->base == before.base;
        after.tell = FIReaderTell(r);
        for (int i = 0; i < 3; ++i) after.next.push_back(FIGetByte(r));
    }
    io->Close(io);
    return after;
}

std::vector<std::vector<uint8_t>> Inputs() {
    namespace fs = std::filesystem;
    std::vector<std::vector<uint8_t>> inputs;
    std::vector<fitest::CorpusFile> files = fitest::CorpusFiles();
    for (const fitest::CorpusFile &file : fitest::ExtendedCorpusFiles()) files.push_back(file);
    for (const fitest::CorpusFile &file : files) {
        std::ifstream in(fs::path(fitest::CorpusDir()) / file.path, std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Lengths about the window, the head and the places the starts use.
    const std::string line = "All work and no play makes a dull file.\n";
    for (size_t n : {0, 1, 640, 642, 2047, 2048, 4096, 13001, 20000}) {
        std::string text;
        while (text.size() < n) text += line;
        text.resize(n);
        inputs.emplace_back(text.begin(), text.end());
        std::vector<uint8_t> noise(n);
        uint32_t seed = uint32_t(n) + 1;
        for (uint8_t &b : noise) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
        inputs.push_back(noise);
        inputs.emplace_back(n, uint8_t{0});
    }
    return inputs;
}

TEST(CheckerStart, CheckersThatNeedNoPlaceGiveTheSameFromAnywhere) {
    const std::vector<std::vector<uint8_t>> inputs = Inputs();
    size_t placing = 0, raw = 0;
    for (const fisig::CheckerRow &row : fisig::kCheckerRows) {
        if (row.start == ReaderStart::kWhereItStands) continue;
        (row.start == ReaderStart::kPlacesIt ? placing : raw) += 1;
        for (size_t i = 0; i < inputs.size(); ++i) {
            const After fresh = RunFrom(row, inputs[i], Start::kFresh);
            for (Start start : kStarts) {
                const After other = RunFrom(row, inputs[i], start);
                const std::string where = std::string(row.name) + ", input " + std::to_string(i) + " of " +
                                          std::to_string(inputs[i].size()) + " bytes, start " +
                                          std::to_string(int(start));
                ASSERT_EQ(other.answer, fresh.answer) << where;
                if (row.start == ReaderStart::kPlacesIt) {
                    ASSERT_EQ(other.tell, fresh.tell) << where;
                    ASSERT_EQ(other.next, fresh.next) << where;
                } else {
                    ASSERT_TRUE(other.readerUntouched) << where << ": the reader moved";
                }
            }
        }
    }
    EXPECT_GT(inputs.size(), 250u);
    EXPECT_GT(placing, 20u);
    EXPECT_GT(raw, 5u);
}

}  // namespace
