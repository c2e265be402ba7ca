// Checkers that turn a file away from the head in memory, before or instead
// of reading it their own way, must do so exactly when the full reading
// fails, and must leave the host object and the reader where the full
// reading leaves them: a later table entry may read from there. Each runs
// here with the head (the quick way where it applies) and without it (the
// full reading), on inputs about the edges of what the quick test looks at.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fi/fi_host.h"
#include "io/head_cache.h"
#include "io/reader.h"
#include "signature/dispatch.h"
#include "support/identification.h"

namespace {

// What a checker run leaves behind: its answer, where the host object
// stands, where the reader stands and what it reads next.
struct Outcome {
    uint16_t answer = 0;
    uint32_t hostPosition = 0;
    uint32_t readerPosition = 0;
    std::vector<uint16_t> next;
    bool operator==(const Outcome &) const = default;
};

std::string Describe(const Outcome &o) {
    std::ostringstream s;
    s << "answer " << o.answer << ", host at " << o.hostPosition << ", reader at " << o.readerPosition << ", next";
    for (uint16_t c : o.next) s << ' ' << c;
    return s.str();
}

constexpr int kBytesReadAfter = 3;

Outcome RunChecker(uint16_t checker, const std::vector<uint8_t> &bytes, bool withHead) {
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "x.bin"};
    IOObject *io = nullptr;
    Outcome o;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, 0) != 0) return o;
    auto observe = [&](FIReader *reader) {
        o.answer = FIRunChecker(checker, reader);
        io->Tell(io, &o.hostPosition);
        o.readerPosition = FIReaderTell(reader);
        for (int i = 0; i < kBytesReadAfter; ++i) o.next.push_back(FIGetByte(reader));
    };
    if (withHead) {
        fitest::InIdentification identification(io);
        observe(identification.reader());
    } else {
        FIReader *reader = FIReaderCreate(io);
        observe(reader);
        FIReaderFree(reader);
    }
    io->Close(io);
    return o;
}

std::vector<uint8_t> Bytes(const std::string &s) { return {s.begin(), s.end()}; }

// Plain text lines, n bytes of them.
std::string Text(size_t n) {
    const std::string line = "All work and no play makes a dull file.\n";
    std::string s;
    while (s.size() < n) s += line;
    s.resize(n);
    return s;
}

void ExpectAlike(uint16_t checker, const std::vector<std::vector<uint8_t>> &inputs, uint16_t answer) {
    int answered = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        Outcome quick = RunChecker(checker, inputs[i], true), full = RunChecker(checker, inputs[i], false);
        EXPECT_EQ(quick, full) << "checker " << checker << ", input " << i << " of " << inputs[i].size()
                               << " bytes: with the head " << Describe(quick) << "; without " << Describe(full);
        answered += full.answer == answer;
    }
    EXPECT_GT(answered, 0) << "checker " << checker << ": no input is of its format";
}

constexpr uint16_t kIges = 1569, kXbm = 1571, kXpm = 1572, kEmbeddedLha = 1814;

// An LHA header needs a level byte of 0, 1 or 2, which plain text never
// holds: text with one such byte at the edges of the first block, and
// headers whose level byte is the block's last or lies just past it.
TEST(CheckerGates, EmbeddedLhaTurnsAwayPlainTextOnly) {
    std::vector<std::vector<uint8_t>> inputs;
    for (size_t n : {0, 20, 21, 22, 4095, 4096, 4097, 6000}) inputs.push_back(Bytes(Text(n)));
    for (size_t at : {0, 19, 20, 21, 4095, 4096}) {
        std::string s = Text(5000);
        s[at] = '\x02';
        inputs.push_back(Bytes(s));
    }
    const std::string header = "xx-lh5-xxxxxxxxxxxxx";  // the level follows at offset 20
    for (size_t start : {size_t(0), size_t(100), size_t(4096 - 21), size_t(4096 - 20)})
        for (char level : {'\0', '\x02', '\x03'}) {
            std::string s = Text(5000);
            s.replace(start, header.size(), header);
            s[start + header.size()] = level;
            inputs.push_back(Bytes(s));
            inputs.push_back(Bytes(s.substr(0, start + header.size() + 1)));  // ending at the level
        }
    ExpectAlike(kEmbeddedLha, inputs, kEmbeddedLha);
}

// A pixmap opens with "/*" at its very first byte; a blank before it, or
// either byte wrong, and it is not one.
TEST(CheckerGates, PixmapNeedsTheCommentAtByteZero) {
    std::vector<std::vector<uint8_t>> inputs;
    for (const char *s : {"", "/", "/*", "*/", "/x XPM */", " /* XPM */", "/* XPM */\nstatic char *x[] = {",
                          "/** XPM2 */", "/*XPM */", "/* XPM*/", "\n/* XPM */"})
        inputs.push_back(Bytes(std::string(s) + (std::string(s).empty() ? "" : Text(100))));
    inputs.push_back(Bytes("/"));
    inputs.push_back(Bytes("/*"));
    inputs.push_back(Bytes("/* XPM */"));
    ExpectAlike(kXpm, inputs, kXpm);
}

// A bitmap opens with "#define", or with a comment and then the first "#"
// after the comment's second "/": the "/" and the "#" are looked for over
// the block, from the byte after the first "/" up to the block's last byte.
TEST(CheckerGates, BitmapFindsItsDefinesAfterAComment) {
    const std::string body = "#define x_width 8\n#define x_height 8\nstatic unsigned char x_bits[] = {\n0x00 };\n";
    struct Case {
        std::string lead;
        bool bitmap;
    };
    std::string longComment("/* text /");
    longComment += Text(200);
    std::string script("#!");
    script += Text(100);
    const Case cases[] = {{"", true},           {"/* a bitmap */\n", true}, {"//", true}, {"/ no comment\n", false},
                          {longComment, true}, {script, false}};
    std::vector<std::vector<uint8_t>> inputs;
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = Bytes(c.lead + body);
        EXPECT_EQ(RunChecker(kXbm, bytes, false).answer, c.bitmap ? kXbm : 0) << c.lead;
        inputs.push_back(bytes);
    }
    for (size_t at : {size_t(4094), size_t(4095), size_t(4096)}) {
        std::string s(1, '/');
        s += Text(at - 1);
        s += "/#define";  // the second "/" at the edge, or past it
        s += body;
        inputs.push_back(Bytes(s));
        std::string t("/*/");
        t += Text(at - 3);
        t += body;  // "#" at the edge, or past it
        inputs.push_back(Bytes(t));
    }
    std::string lone(1, '/');
    lone += Text(200);
    inputs.push_back(Bytes(lone));  // one "/" only
    ExpectAlike(kXbm, inputs, kXbm);
}

// IGES records: the first one's section letter and sequence number decide
// before any other is read, and after it the host stands past its line
// break (CR LF and LF CR one break, a lone CR or LF one, anything else none).
TEST(CheckerGates, IgesDecidesOnTheFirstRecord) {
    auto record = [](char letter, const char *number) {
        std::string r(72, ' ');
        r += letter;
        std::string digits(number);
        r += std::string(7 - digits.size(), ' ') + digits;
        return r;
    };
    std::vector<std::vector<uint8_t>> inputs;
    for (char letter : {'S', 'G', 'D', 's'})
        for (const char *number : {"1", "2", "0", "01"})
            for (const char *after : {"", "\r", "\n", "\r\n", "\n\r", "\n\n", "\r\r", "x", "xy"}) {
                std::string s = record(letter, number) + after;
                inputs.push_back(Bytes(s));
                inputs.push_back(Bytes(s + record('S', "2") + "\r\n" + record('G', "1") + "\r\n"));
                inputs.push_back(Bytes(s + record('G', "1")));
            }
    for (size_t n : {0, 72, 73, 79}) inputs.push_back(Bytes(record('S', "1").substr(0, n)));
    inputs.push_back(Bytes(Text(3000)));
    ExpectAlike(kIges, inputs, kIges);
}

}  // namespace
