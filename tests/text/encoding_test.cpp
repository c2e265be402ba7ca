// Which heads are text, in which encoding: byte-order marks, well-formed
// and ill-formed UTF-8 (overlong forms, surrogates, code points past
// U+10FFFF), UTF-16 surrogate pairs, sequences cut off by the end of the
// head, and the control characters text may and may not carry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fi/fi.h"
#include "text/encoding.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fitext::ClassifyEncoding;

Bytes B(const std::string &s) { return Bytes(s.begin(), s.end()); }
Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Repeat(const std::string &unit, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += unit;
    return B(s);
}
// UTF-16 or UTF-32 code units of an ASCII string, in the given order.
Bytes Wide(const std::string &s, size_t width, bool bigEndian) {
    Bytes out;
    for (char c : s)
        for (size_t k = 0; k < width; ++k) out.push_back(uint8_t((bigEndian ? k == width - 1 : k == 0) ? c : 0));
    return out;
}

struct EncodingCase {
    const char *what;
    Bytes head;
    bool cut;  // the file goes on past the head
    uint16_t charset;
};

const Bytes kBom8 = {0xEF, 0xBB, 0xBF};
const Bytes kBom16LE = {0xFF, 0xFE}, kBom16BE = {0xFE, 0xFF};
const Bytes kBom32LE = {0xFF, 0xFE, 0x00, 0x00}, kBom32BE = {0x00, 0x00, 0xFE, 0xFF};

const std::vector<EncodingCase> kEncodingCases = {
    // Marks and plain ASCII.
    {"ASCII text", B("Hello, world.\r\nSecond line\n"), false, FI_CHARSET_ASCII},
    {"ASCII longer than one vector", Repeat("The quick brown fox. ", 40), false, FI_CHARSET_ASCII},
    {"UTF-8 without mark", B("caf\xC3\xA9 cr\xC3\xA8me\n"), false, FI_CHARSET_UTF8},
    {"UTF-8 mark, ASCII after it", kBom8 + B("plain\n"), false, FI_CHARSET_UTF8},
    {"UTF-8 mark alone", kBom8, false, FI_CHARSET_UTF8},
    {"UTF-8 four-byte sequence (U+1F600)", B("smile \xF0\x9F\x98\x80\n"), false, FI_CHARSET_UTF8},
    {"UTF-8 highest code point U+10FFFF", B("\xF4\x8F\xBF\xBF"), false, FI_CHARSET_UTF8},
    {"UTF-8 U+FFFD and U+D7FF", B("\xEF\xBF\xBD\xED\x9F\xBF"), false, FI_CHARSET_UTF8},
    {"UTF-16LE with mark", kBom16LE + Wide("text\n", 2, false), false, FI_CHARSET_UTF16LE},
    {"UTF-16BE with mark", kBom16BE + Wide("text\n", 2, true), false, FI_CHARSET_UTF16BE},
    {"UTF-16LE surrogate pair", kBom16LE + Bytes{0x3D, 0xD8, 0x00, 0xDE}, false, FI_CHARSET_UTF16LE},
    {"UTF-32LE with mark", kBom32LE + Wide("text\n", 4, false), false, FI_CHARSET_UTF32LE},
    {"UTF-32BE with mark", kBom32BE + Wide("text\n", 4, true), false, FI_CHARSET_UTF32BE},
    // Ill-formed UTF-8.
    {"lone continuation byte", B("ab\x80" "cd"), false, FI_CHARSET_NONE},
    {"Latin-1 letter", B("caf\xE9 au lait\n"), false, FI_CHARSET_NONE},
    {"overlong C0 AF (/)", B("a\xC0\xAF"), false, FI_CHARSET_NONE},
    {"overlong C1 BF", B("a\xC1\xBF"), false, FI_CHARSET_NONE},
    {"overlong E0 80 AF", B("a\xE0\x80\xAF"), false, FI_CHARSET_NONE},
    {"overlong F0 80 80 AF", B("a\xF0\x80\x80\xAF"), false, FI_CHARSET_NONE},
    {"surrogate U+D800 (ED A0 80)", B("a\xED\xA0\x80"), false, FI_CHARSET_NONE},
    {"past U+10FFFF (F4 90 80 80)", B("a\xF4\x90\x80\x80"), false, FI_CHARSET_NONE},
    {"F5 lead byte", B("a\xF5\x80\x80\x80"), false, FI_CHARSET_NONE},
    {"FF byte", B("a\xFF"), false, FI_CHARSET_NONE},
    {"two-byte lead then ASCII", B("a\xC3(b"), false, FI_CHARSET_NONE},
    {"three-byte lead, second continuation missing", B("a\xE2\x82x"), false, FI_CHARSET_NONE},
    {"UTF-8 mark, then Latin-1", kBom8 + B("\xE9t\xE9"), false, FI_CHARSET_NONE},
    // Sequences cut by the end of the head.
    {"two-byte lead at the cut", B("caf\xC3"), true, FI_CHARSET_UTF8},
    {"three bytes of four at the cut", B("x\xF0\x9F\x98"), true, FI_CHARSET_UTF8},
    {"E0 then an overlong second byte at the cut", B("x\xE0\x80"), true, FI_CHARSET_NONE},
    {"two-byte lead at the end of the whole file", B("caf\xC3"), false, FI_CHARSET_NONE},
    {"UTF-16 odd byte at the cut", kBom16LE + Wide("ab", 2, false) + Bytes{0x41}, true, FI_CHARSET_UTF16LE},
    {"UTF-16 odd byte at the end of the file", kBom16LE + Wide("ab", 2, false) + Bytes{0x41}, false,
     FI_CHARSET_NONE},
    {"UTF-16 high surrogate at the cut", kBom16LE + Bytes{0x61, 0x00, 0x3D, 0xD8}, true, FI_CHARSET_UTF16LE},
    {"UTF-16 high surrogate then a letter", kBom16LE + Bytes{0x3D, 0xD8, 0x61, 0x00}, false, FI_CHARSET_NONE},
    {"UTF-16 lone low surrogate", kBom16LE + Bytes{0x00, 0xDE, 0x61, 0x00}, false, FI_CHARSET_NONE},
    {"UTF-32 past U+10FFFF", kBom32LE + Bytes{0x00, 0x00, 0x11, 0x00}, false, FI_CHARSET_NONE},
    {"UTF-32 surrogate code point", kBom32BE + Bytes{0x00, 0x00, 0xD8, 0x00}, false, FI_CHARSET_NONE},
    // Control characters.
    {"NUL in ASCII", B(std::string("ab\0cd", 5)), false, FI_CHARSET_NONE},
    {"NUL after a UTF-16 mark", kBom16LE + Wide(std::string("a\0b", 3), 2, false), false, FI_CHARSET_NONE},
    {"form feed between pages", B("page one\n\fpage two\n"), false, FI_CHARSET_ASCII},
    {"bell and escape colours", B("\x1b[31mred\x1b[0m done\a\n"), false, FI_CHARSET_ASCII},
    {"overstruck man page (backspace one in three)", Repeat("N\bN", 30), false, FI_CHARSET_ASCII},
    {"one stray control in 64 characters", B("\x01") + Repeat("a", 63), false, FI_CHARSET_ASCII},
    {"one stray control in 63 characters", B("\x01") + Repeat("a", 62), false, FI_CHARSET_NONE},
    {"run of stray controls", Repeat("\x02\x03\x04xyz", 20), false, FI_CHARSET_NONE},
    {"escapes over half the characters", Repeat("\x1b\x1b" "a", 20), false, FI_CHARSET_NONE},
    {"DEL counts as stray", Repeat("\x7f", 4) + Repeat("a", 60), false, FI_CHARSET_NONE},
    {"C1 control U+0085 counts as stray", Repeat("\xC2\x85", 4) + Repeat("a", 60), false, FI_CHARSET_NONE},
    {"C1 control once in a long text", B("\xC2\x85") + Repeat("a", 100), false, FI_CHARSET_UTF8},
    {"U+00A0 is no control", Repeat("\xC2\xA0", 40), false, FI_CHARSET_UTF8},
};

TEST(TextEncoding, ClassifiesHeads) {
    for (const EncodingCase &c : kEncodingCases) {
        fitext::EncodingVerdict v = ClassifyEncoding(c.head, c.cut);
        EXPECT_EQ(v.charset, c.charset) << c.what;
    }
}

TEST(TextEncoding, MarkLengthIsReported) {
    EXPECT_EQ(ClassifyEncoding(kBom8 + B("x"), false).markLength, 3);
    EXPECT_EQ(ClassifyEncoding(kBom16BE + Wide("x", 2, true), false).markLength, 2);
    EXPECT_EQ(ClassifyEncoding(kBom32LE + Wide("x", 4, false), false).markLength, 4);
    EXPECT_EQ(ClassifyEncoding(B("x"), false).markLength, 0);
}

// Every ill-formed byte placed after a long ASCII run, at each offset
// within a vector's width, is still found: the fast ASCII skip must not
// step over it.
TEST(TextEncoding, InvalidByteFoundAtEveryLane) {
    for (size_t offset = 0; offset < 40; ++offset) {
        Bytes head = Repeat("a", offset) + B("\xFF") + Repeat("b", 40);
        EXPECT_EQ(ClassifyEncoding(head, false).charset, FI_CHARSET_NONE) << offset;
        Bytes withNul = Repeat("a", offset) + Bytes{0} + Repeat("b", 40);
        EXPECT_EQ(ClassifyEncoding(withNul, false).charset, FI_CHARSET_NONE) << offset;
    }
}

// Within an identification the head's ASCII run is known before the scan:
// those bytes are counted, not looked at again. Whatever part of the run
// is handed over, the verdict must be the one of the full scan: the shares
// of controls after it count its characters, a sequence cut by the end of
// the head stays cut, and no byte after the run is skipped.
TEST(TextEncoding, AKnownAsciiRunChangesNoVerdict) {
    std::vector<Bytes> heads;
    for (const EncodingCase &c : kEncodingCases) heads.push_back(c.head);
    const std::vector<Bytes> tails = {
        {},           B("\x7f"),       Repeat("\x7f", 2), Repeat("\x08", 40), B("\xC3\xA9"), B("\xC3"),
        B("\xF0\x9F\x98"), B("\xFF"), Bytes{0},        B("\x0C\x1B"),       B("\xC2\x85"), B("\xED\xA0\x80"),
    };
    for (size_t run : {0, 1, 15, 16, 17, 63, 64, 65, 127, 128, 129, 200})
        for (const Bytes &tail : tails)
            for (size_t after : {0, 1, 30}) heads.push_back(Repeat("a\tb\r\n", run / 5) + Repeat("z", run % 5) + tail + Repeat("c", after));
    for (const Bytes &head : heads) {
        size_t ascii = 0;
        while (ascii < head.size() && ((head[ascii] >= 0x20 && head[ascii] < 0x7F) || head[ascii] == '\t' ||
                                       head[ascii] == '\n' || head[ascii] == '\r'))
            ++ascii;
        for (bool cut : {false, true}) {
            const fitext::EncodingVerdict full = ClassifyEncoding(head, cut);
            for (size_t known : {ascii, ascii / 2, ascii > 0 ? ascii - 1 : 0, size_t(1)}) {
                if (known > ascii) continue;
                const fitext::EncodingVerdict v = ClassifyEncoding(head, cut, known);
                EXPECT_EQ(v.charset, full.charset) << head.size() << " bytes, " << known << " of " << ascii << " known";
                EXPECT_EQ(v.markLength, full.markLength);
            }
        }
    }
}

TEST(TextEncoding, WideTextProjectsToAscii) {
    Bytes body = Wide("<svg>", 2, false) + Bytes{0xE9, 0x00} + Wide("!", 2, false);
    uint8_t out[16];
    size_t n = fitext::ProjectWideText(body, FI_CHARSET_UTF16LE, out);
    ASSERT_EQ(n, 7u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 5), "<svg>");
    EXPECT_EQ(out[5], 0x80);
    EXPECT_EQ(out[6], '!');
    // The output's size bounds the projection.
    EXPECT_EQ(fitext::ProjectWideText(body, FI_CHARSET_UTF16LE, std::span<uint8_t>(out, 3)), 3u);
}

}  // namespace
