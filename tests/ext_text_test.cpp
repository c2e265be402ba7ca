// The text heuristic's decision table.
#include <gtest/gtest.h>

#include <string>

#include "io/reader.h"
#include "support/cases.h"
#include "support/counting_object.h"
#include "support/identify.h"

using fitest::CountingObject;

namespace {

uint16_t Classify(const std::string &s, uint64_t *bytesRead = nullptr) {
    CountingObject obj(std::vector<uint8_t>(s.begin(), s.end()));
    FIReader *r = FIReaderCreate(&obj.io);
    uint16_t id = 0;
    EXPECT_EQ(FIExtTextID(r, &id), 0);
    FIReaderFree(r);
    if (bytesRead != nullptr) *bytesRead = obj.bytesRead;
    return id;
}

std::string Repeat(const std::string &s, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += s;
    return out;
}

const std::string kProse = "The quick brown fox jumps over the lazy dog.\r\n";

TEST(ExtText, DecisionTable) {
    const struct {
        const char *what;
        std::string bytes;
        uint16_t expected;
    } cases[] = {
        {"empty file", "", FI_TEXT},
        {"one byte", "\x01", FI_TEXT},
        {"one high byte", "\xE9", FI_TEXT},
        {"prose with CR LF", Repeat(kProse, 5), FI_TEXT},
        {"prose with LF", "line one\nline two\n", FI_TEXT},
        {"prose with CR CR LF", "line one\r\r\nline two\r\r\n", FI_TEXT},
        {"prose with old Mac CR", "line one\rline two\r", FI_TEXT},
        {"tabs and backspace allowed", "a\tb\bc d\x12 e", FI_TEXT},
        {"one high byte in prose", Repeat(kProse, 2) + "caf\xE9 " + kProse, FI_UNIDENTIFIED},
        {"form feed stops the scan", "page one\x0Cpage two", FI_UNIDENTIFIED},
        {"NUL stops the scan", std::string("text with a \0 inside", 20), FI_UNIDENTIFIED},
        {"100 at signs", std::string(100, '@'), FI_TEXT},
        {"at-sign file with consistent CR LF", Repeat("@@@@ @x\r\n", 30), FI_TEXT},
        {"control character in a 3-byte file", "ab\x01", FI_TEXT},  // stops at the 3rd? no: only n-1 examined
        {"control character early in a 3-byte file", "a\x01x", FI_UNIDENTIFIED},
    };
    for (const auto &c : cases) EXPECT_EQ(Classify(c.bytes), c.expected) << c.what;
}

TEST(ExtText, AtSignFileWithMixedLineEndingsAndAHighByteIsUnidentified) {
    // q = 10, quarter = 2: 12 LF and 3 CR LF are not consistent, so the
    // at-sign rule cannot make it text, and the high byte keeps 1999.
    std::string s;
    for (int i = 0; i < 12; ++i) s += "@@@@@@@@@@\n";
    for (int i = 0; i < 3; ++i) s += "@@@@@@@@@@\r\n";
    s += "\xE9";
    s += std::string(4096 - s.size(), '@');
    ASSERT_EQ(s.size(), 4096u);
    EXPECT_EQ(Classify(s), FI_UNIDENTIFIED);
}

TEST(ExtText, JudgesOnlyTheFirst4095CharactersOfALargeFile) {
    std::string s = Repeat(kProse, 4096 / kProse.size() + 1).substr(0, 4095);
    std::string withHighByteAt4095 = s + "\xE9" + Repeat(kProse, 10);
    std::string withHighByteAt4094 = s.substr(0, 4094) + "\xE9" + "x" + Repeat(kProse, 10);
    uint64_t read = 0;
    EXPECT_EQ(Classify(withHighByteAt4095, &read), FI_TEXT);
    EXPECT_LE(read, 2u * kReaderWindowSize);
    EXPECT_EQ(Classify(withHighByteAt4094), FI_UNIDENTIFIED);
}

// A host that cannot seek to the end (as for a file past 32-bit positions):
// the scan takes up to 4096 bytes, and where the data ends first the scan
// ends there without counting the end as a character (so such a file is
// 4022, as it is when its size is known).
TEST(ExtText, EndOfDataEndsTheScanWhenTheEndCannotBeFound) {
    const std::string text = "line one\r\nline two\r\nline three\r\n";
    CountingObject direct(std::vector<uint8_t>(text.begin(), text.end()));
    direct.failEndSeeks = true;
    FIReader *r = FIReaderCreate(&direct.io);
    uint16_t id = 0;
    FIExtTextID(r, &id);
    FIReaderFree(r);
    EXPECT_EQ(id, FI_TEXT);

    fitest::ScopedOptions options(1);
    CountingObject obj(std::vector<uint8_t>(text.begin(), text.end()), "notes");
    obj.failEndSeeks = true;
    id = 0;
    FIIdHandle(&obj.io, &id);
    EXPECT_EQ(id, FI_TEXT);
    // A high byte still counts: the end of data alone does not.
    CountingObject high(fitest::Text(text + "caf\xE9\r\n"), "notes");
    high.failEndSeeks = true;
    FIIdHandle(&high.io, &id);
    EXPECT_EQ(id, FI_UNIDENTIFIED);
}

}  // namespace
