// During an identification the checkers may answer from the file's head
// held in memory, and some reject a file up front when the bytes they look
// for are not in it. Every checker must answer the same with and without
// that help: each one runs here on each input both ways.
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

namespace {

uint16_t RunChecker(uint16_t id, const std::vector<uint8_t> &bytes, bool withHead) {
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "x.bin"};
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, 0) != 0) return 0xFFFF;
    FIHeadCache cache;
    uint16_t answer;
    {
        FIHeadCacheScope scope(cache, withHead ? io : nullptr);
        FIReader *reader = FIReaderCreate(io);
        answer = FIRunChecker(id, reader);
        FIReaderFree(reader);
    }
    io->Close(io);
    return answer;
}

// Text with the byte values the quick rejections look for sprinkled in at
// chosen places, so that each rejection is met both ways and at its edges.
std::vector<std::vector<uint8_t>> Inputs() {
    std::vector<std::vector<uint8_t>> inputs;
    std::string line = "The quick brown fox jumps over the lazy dog.\r\n";
    std::vector<uint8_t> text;
    while (text.size() < 6000) text.insert(text.end(), line.begin(), line.end());
    inputs.push_back(text);
    const uint8_t special[] = {0x0B, 0x0E, 0x0F, 0xAE, 0xD1, 0xD2, 0xD4, 0x80, 0xA0, 0xBC, 0xFF, 0xE1};
    const size_t places[] = {0, 1, 2, 1022, 1023, 1026, 3071, 3072, 4095, 4096, 5000};
    for (uint8_t b : special)
        for (size_t at : places) {
            std::vector<uint8_t> v = text;
            v[at] = b;
            inputs.push_back(v);
            inputs.emplace_back(v.begin(), v.begin() + long(at + 1));  // ending just after it
        }
    // Lines whose words end in top-bit letters, with each kind of mark, at
    // the start and running up to the end of the examined kilobyte.
    const std::string marked[] = {"xy\xE1 z\r\n", "ab\xE3\x0Fq\r\n", "\x1B\xC1\x1C w\r\n", "no\xF3\xA0s\x8D\x8A",
                                  "c\xE1\r\n"};
    for (const std::string &m : marked)
        for (size_t lines : {3, 4, 5})
            for (size_t lead : {size_t(0), size_t(990), size_t(1000)}) {
                std::string s(lead, 'a');
                for (size_t k = 0; k < lines; ++k) s += m;
                inputs.emplace_back(s.begin(), s.end());
            }
    uint32_t seed = 7;
    for (int i = 0; i < 40; ++i) {
        std::vector<uint8_t> v(1 + i * 150);
        for (uint8_t &b : v) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
        inputs.push_back(v);
    }
    namespace fs = std::filesystem;
    for (const fitest::CorpusFile &file : fitest::CorpusFiles()) {
        std::ifstream in(fs::path(fitest::CorpusDir()) / file.path, std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return inputs;
}

TEST(CheckerFastPath, EveryCheckerAnswersAlikeWithAndWithoutTheHead) {
    const std::vector<std::vector<uint8_t>> inputs = Inputs();
    for (const fisig::CheckerRow &row : fisig::kCheckerRows)
        for (size_t i = 0; i < inputs.size(); ++i)
            ASSERT_EQ(RunChecker(row.id, inputs[i], true), RunChecker(row.id, inputs[i], false))
                << "checker " << row.id << ", input " << i << " of " << inputs[i].size() << " bytes";
}

}  // namespace
