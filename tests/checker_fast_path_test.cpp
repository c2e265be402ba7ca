// During an identification the checkers may answer from the file's head
// held in memory, and some reject a file up front when the bytes they look
// for are not in it. Every checker must answer the same with and without
// that help: each one runs here on each input both ways.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "support/lane_forms.h"

namespace {

uint16_t RunChecker(uint16_t id, const std::vector<uint8_t> &bytes, bool withHead) {
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "x.bin"};
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, 0) != 0) return 0xFFFF;
    uint16_t answer;
    if (withHead) {
        fitest::InIdentification identification(io);
        answer = FIRunChecker(id, identification.reader());
    } else {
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
    // Pipe sequences ("|N", later 0x40, later "|O") in the windows from 118
    // and 120, whole, cut by the end of the file, and without the bars.
    for (size_t start : {size_t(118), size_t(120)})
        for (size_t end : {size_t(200), start + 99, start + 100, start + 101, size_t(400)}) {
            std::string s(end, 'x');
            std::string seq = "|Nab@cd|O";
            for (size_t k = 0; k < seq.size() && start + 10 + k < end; ++k) s[start + 10 + k] = seq[k];
            inputs.emplace_back(s.begin(), s.end());
            for (char &c : s)
                if (c == '|') c = '!';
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

// The high-bit text checker rejects a head with fewer than three CR LF
// ends (plain or soft) whose CR is at an examined offset, up to 1022. Four
// good lines placed so that the third CR falls on each offset about the
// last examined one, in each mix of plain and soft codes, whole and cut
// after the CR, must be answered alike with the head and without it, when
// the checker reads every line.
TEST(CheckerFastPath, HighBitLineEndsAboutTheLastExaminedOffset) {
    int decided = 0, cases = 0;
    for (uint8_t cr : {uint8_t(0x0D), uint8_t(0x8D)})
        for (uint8_t lf : {uint8_t(0x0A), uint8_t(0x8A)})
            for (size_t third = 1012; third <= 1026; ++third)
                for (bool cut : {false, true}) {
                    const uint8_t line[] = {'x', 'y', 0xE1, ' ', 'z', cr, lf};
                    const uint8_t last[] = {0xE1, ' ', 'z'};  // a mark right after the third end
                    std::vector<uint8_t> bytes(third - 19, 'a');  // the third CR lands at `third`
                    for (int k = 0; k < 3; ++k) bytes.insert(bytes.end(), std::begin(line), std::end(line));
                    bytes.insert(bytes.end(), std::begin(last), std::end(last));
                    if (cut) bytes.resize(third + 1);
                    uint16_t full = RunChecker(1003, bytes, false);
                    ASSERT_EQ(RunChecker(1003, bytes, true), full)
                        << "CR " << int(cr) << ", LF " << int(lf) << ", third CR at " << third << (cut ? ", cut" : "");
                    decided += full != 0;
                    ++cases;
                }
    EXPECT_GT(decided, 0);      // the lines decide where their ends are examined
    EXPECT_LT(decided, cases);  // and not past the last examined offset
}

// The code census as the format is written down, byte by byte: the first
// 4096 bytes examined, line-break triples and plus codes counted where they
// end, and after 0xAE a listed two-letter code counted and consumed while
// any other pair is examined in turn. The checker counts in jumps; this is
// what it is held to.
uint16_t CensusByteByByte(const std::vector<uint8_t> &bytes) {
    constexpr uint16_t kEnd = 0xFFFF;
    constexpr const char *kLetterCodes = "AL BB BT CO CT DA EC EL FC FD FL FM FN FR FS IP JU LB LD LL LM LS MD NB NJ "
                                         "NS OF PA PG PL PN PS PT RF RH RM RT SF SN SP SS TM TP TR TS US NF DF UL";
    size_t at = 0;
    auto next = [&]() -> uint16_t { return at < bytes.size() ? bytes[at++] : kEnd; };
    auto isLetterCode = [&](uint8_t a, uint8_t b) {
        for (const char *c = kLetterCodes; *c != 0; c += c[2] == 0 ? 2 : 3)
            if (uint8_t(c[0]) == a && uint8_t(c[1]) == b) return true;
        return false;
    };
    int breaks = 0, plus = 0, letters = 0;
    uint16_t current = next(), previous = 0, beforePrevious = 0;
    if (current == '+') plus = 30;
    const bool leadsNonZero = current != 0;
    for (int remaining = current == kEnd ? 0 : 4096; remaining > 0; --remaining) {
        bool goOn = true;
        if ((beforePrevious == 0x0A && previous == 0x0B && current == 0x52) ||
            (beforePrevious == 0x0E && previous == 0x0D && current == 0x0A) ||
            (beforePrevious == 0x0D && previous == 0x0A && current == 0x0F))
            ++breaks;
        if (previous == '+' && (current == 0xD1 || current == 0xD2 || current == 0xD4)) ++plus;
        if (current == 0xAE) {
            if (at + 2 > bytes.size()) {
                goOn = false;
            } else if (isLetterCode(bytes[at], bytes[at + 1])) {
                ++letters;
                at += 2;
            }
        }
        beforePrevious = previous;
        previous = current;
        current = next();
        if (current == kEnd || !goOn) break;
    }
    if (plus > 31 && plus >= breaks && plus >= letters) return 1034;
    if (breaks > 2 && breaks >= plus && breaks >= letters) return 1022;
    if (leadsNonZero && letters > 2 && letters >= plus && letters >= breaks) return 1033;
    return 0;
}

// The census jumps from one byte that can matter to the next, over the head
// in memory or over the bytes it reads itself. Random files over the bytes
// its patterns are made of, at lengths about the edges of the examined range
// and of the head, check that it counts as the byte-by-byte walk does, with
// and without the head, in each form of the byte tests.
TEST(CheckerFastPath, CodeCensusCountsAlikeOnItsOwnBytes) {
    const uint8_t alphabet[] = {0x0A, 0x0B, 'R', 0x0E, 0x0D, 0x0F, '+', 0xD1, 0xD2, 0xD4, 0xAE, 0xAE, 0xAE,
                                'A', 'L', 'B', 'T', 'Z', 0x00, 'x'};
    const size_t lengths[] = {0, 1, 2, 3, 5, 100, 4095, 4096, 4097, 4098, 4099, 6000, 12288, 12289, 12290, 13000};
    fitest::InEachLaneForm([&](const char *form) {
        uint32_t seed = 99;
        auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
        int decided = 0;
        for (int round = 0; round < 1500; ++round) {
            std::vector<uint8_t> bytes(lengths[round % (sizeof lengths / sizeof lengths[0])]);
            // Some files lean to one kind of pattern, so that each can win.
            unsigned lean = next() % 4;
            for (uint8_t &b : bytes) {
                unsigned pick = next() % (sizeof alphabet);
                if (lean == 1 && next() % 2) pick = next() % 2 ? 6 : 7 + next() % 3;  // plus codes
                if (lean == 2 && next() % 2) pick = 10 + next() % 5;                  // AE and letters
                b = alphabet[pick];
            }
            uint16_t with = RunChecker(1034, bytes, true);
            ASSERT_EQ(with, RunChecker(1034, bytes, false))
                << form << ", round " << round << ", " << bytes.size() << " bytes";
            ASSERT_EQ(with, CensusByteByByte(bytes)) << form << ", round " << round << ", " << bytes.size() << " bytes";
            decided += with != 0;
        }
        EXPECT_GT(decided, 20) << form;  // the inputs reach every answer, not only 0
    });
}

// The census counts a pattern where its one anchor byte is and checks the
// bytes about it against the end of the examined range, which codes
// consumed before it move on by two each. Each pattern planted so that it
// ends on, just before or just after the last examined byte (and in files
// cut inside it), behind 0, 1 or 2 consumed codes, or 31 to 33 of them,
// which carry the end to just before, onto and past the end of a 64-byte
// block, with as many of its kind earlier as the answer needs, so that
// whether it counts decides the answer; in each form of the byte tests.
TEST(CheckerFastPath, CodeCensusPatternsAtTheEndOfTheExaminedRange) {
    struct Pattern {
        const char *name;
        std::vector<uint8_t> bytes;
        int needs;  // copies an answer needs, counting a leading '+' as 30
        bool leadingPlus;
        bool isCode;  // the consumed codes count as some of the copies
        uint16_t id;  // the answer when the kind wins
    };
    const Pattern patterns[] = {
        {"0A 0B 52", {0x0A, 0x0B, 0x52}, 3, false, false, 1022},
        {"0E 0D 0A", {0x0E, 0x0D, 0x0A}, 3, false, false, 1022},
        {"0D 0A 0F", {0x0D, 0x0A, 0x0F}, 3, false, false, 1022},
        {"+ D1", {'+', 0xD1}, 32, true, false, 1034},
        {"+ D2", {'+', 0xD2}, 32, true, false, 1034},
        {"+ D4", {'+', 0xD4}, 32, true, false, 1034},
        {"AE code", {0xAE, 'N', 'F'}, 3, false, true, 1033},
    };
    fitest::InEachLaneForm([&](const char *form) {
        int decided = 0, cases = 0;
        for (const Pattern &pattern : patterns)
            for (size_t consumed : {0, 1, 2, 31, 32, 33})
                for (int shift = -4; shift <= 3; ++shift) {
                    std::vector<uint8_t> bytes(5000, 'x');
                    if (pattern.leadingPlus) bytes[0] = '+';
                    size_t at = 10;
                    // One short of an answer: the consumed codes count as copies
                    // of a code, and other patterns must match their number.
                    const int bonus = pattern.leadingPlus ? 30 : 0;
                    const int earlier = pattern.isCode ? std::max(0, pattern.needs - 1 - int(consumed))
                                                       : std::max(pattern.needs, int(consumed)) - 1 - bonus;
                    for (int k = 0; k < earlier; ++k, at += 8)
                        std::copy(pattern.bytes.begin(), pattern.bytes.end(), bytes.begin() + long(at));
                    for (size_t k = 0; k < consumed; ++k, at += 8) {
                        const uint8_t code[] = {0xAE, 'T', 'S'};
                        std::copy(std::begin(code), std::end(code), bytes.begin() + long(at));
                    }
                    // The examined range ends before 4096 + 2 per code consumed.
                    size_t place = size_t(4096 + 2 * long(consumed) + shift) - pattern.bytes.size();
                    std::copy(pattern.bytes.begin(), pattern.bytes.end(), bytes.begin() + long(place));
                    for (size_t cut : {size_t(0), size_t(1), pattern.bytes.size() - 1}) {
                        std::vector<uint8_t> file(bytes.begin(), bytes.end() - long(cut == 0 ? 0 : 5000 - place - cut));
                        uint16_t expected = CensusByteByByte(file);
                        auto where = [&] {
                            return std::string(form) + ", " + pattern.name + ", " + std::to_string(consumed) +
                                   " consumed, end " + std::to_string(shift) + ", " + std::to_string(file.size()) +
                                   " bytes";
                        };
                        ASSERT_EQ(RunChecker(1034, file, true), expected) << where();
                        ASSERT_EQ(RunChecker(1034, file, false), expected) << where();
                        decided += expected == pattern.id;
                        ++cases;
                    }
                }
        EXPECT_GT(decided, cases / 8) << form;  // the planted pattern often decides
        EXPECT_LT(decided, cases) << form;      // and sometimes lies past the range
    });
}

// The census takes its bytes a 64-byte block at a time and walks the bits
// of each. Each pattern (and an 0xAE with no code after it, and one before
// a code) planted across each block edge near the start, at the end of the
// examined range and past it, in files that run on and in files cut before
// it, inside it and just after it, with as many of its kind earlier as the
// answer needs; in each form of the byte tests.
TEST(CheckerFastPath, CodeCensusPatternsAboutTheBlockEdges) {
    struct Pattern {
        const char *name;
        std::vector<uint8_t> bytes;
        int earlier;  // copies placed early on, one short of an answer
        bool leadingPlus;
    };
    const Pattern patterns[] = {
        {"0A 0B 52", {0x0A, 0x0B, 0x52}, 2, false},
        {"0E 0D 0A", {0x0E, 0x0D, 0x0A}, 2, false},
        {"0D 0A 0F", {0x0D, 0x0A, 0x0F}, 2, false},
        {"+ D2", {'+', 0xD2}, 1, true},
        {"AE code", {0xAE, 'N', 'F'}, 2, false},
        {"AE AE code", {0xAE, 0xAE, 'U', 'L'}, 2, false},
        {"AE no code", {0xAE, 'A', 'x'}, 0, false},
    };
    const size_t edges[] = {64, 128, 4032, 4096, 4160};
    constexpr size_t kFileSize = 6000;
    constexpr size_t kEarlyCopies = 2000;  // apart from every edge tried
    fitest::InEachLaneForm([&](const char *form) {
        int decided = 0, cases = 0;
        for (const Pattern &pattern : patterns)
            for (size_t edge : edges)
                for (size_t place = edge - pattern.bytes.size() - 1; place <= edge + 1; ++place) {
                    std::vector<uint8_t> bytes(kFileSize, 'x');
                    if (pattern.leadingPlus) bytes[0] = '+';
                    for (int k = 0; k < pattern.earlier; ++k)
                        std::copy(pattern.bytes.begin(), pattern.bytes.end(),
                                  bytes.begin() + long(kEarlyCopies + 8 * k));
                    std::copy(pattern.bytes.begin(), pattern.bytes.end(), bytes.begin() + long(place));
                    std::vector<size_t> sizes = {kFileSize};
                    for (size_t cut = place; cut <= place + pattern.bytes.size() + 1; ++cut) sizes.push_back(cut);
                    for (size_t size : sizes) {
                        std::vector<uint8_t> file(bytes.begin(), bytes.begin() + long(size));
                        uint16_t expected = CensusByteByByte(file);
                        ASSERT_EQ(RunChecker(1034, file, true), expected)
                            << form << ", " << pattern.name << " at " << place << ", " << size << " bytes";
                        ASSERT_EQ(RunChecker(1034, file, false), expected)
                            << form << ", " << pattern.name << " at " << place << ", " << size << " bytes";
                        decided += expected != 0;
                        ++cases;
                    }
                }
        EXPECT_GT(decided, cases / 8) << form;  // the planted pattern often decides
        EXPECT_LT(decided, cases) << form;      // and not where it is cut or lies past the range
    });
}

}  // namespace
