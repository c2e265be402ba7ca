// Raw fax, text DXF, X bitmap and pixmap, binary CGM and IGES: the cases of
// every checker in one table, each named for what it shows and identified
// end to end through FIIdHandle, plus the
// named helpers of the fax and DXF checkers and the limits of the
// block-oriented ones.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "checkers/checkers.h"
#include "io/reader.h"
#include "checkers/graphics/fax_bits.h"
#include "checkers/graphics/text_lines.h"
#include "fi/fi_host.h"
#include "formats/registry.h"
#include "support/cases.h"
#include "support/counting_object.h"
#include "support/identify.h"
#include "support/lane_forms.h"

using fitest::CountingObject;
using fitest::IdentifyBytes;

namespace {

constexpr uint16_t kNone = FI_UNIDENTIFIED;
constexpr uint16_t kFax = fiformat::kGroup3FaxImageRaw;
constexpr uint16_t kDxf = fiformat::kAutoCADDXFDrawingText;
constexpr uint16_t kBinaryDxf = fiformat::kAutoCADDXFDrawingBinary;
constexpr uint16_t kXbm = fiformat::kXBitmapXBM;
constexpr uint16_t kXpm = fiformat::kXPixmapXPM;
constexpr uint16_t kCgm = fiformat::kComputerGraphicsMetafileCGMBinary;
constexpr uint16_t kIges = fiformat::kIGESDrawing;

using fitest::Bytes;
using fitest::Cat;
using fitest::IdCase;
using fitest::Repeat;
using fitest::Text;

// ---------------------------------------------------------------- raw fax

// A string of '0' and '1' packed into bytes, first bit into bit 0 of each
// byte (the order the checker expects) or into bit 7.
Bytes PackBits(const std::string &bits, bool lsbFirst) {
    Bytes out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] != '1') continue;
        int shift = lsbFirst ? int(i % 8) : 7 - int(i % 8);
        out[i / 8] = uint8_t(out[i / 8] | (1 << shift));
    }
    return out;
}

const std::string kEol = "000000000001";
const std::string kWhiteMakeup1728 = "010011011";
const std::string kWhiteTerminating0 = "00110101";
const std::string kLineStart = kEol + kWhiteMakeup1728 + "001";
const std::string kBlankLine = kEol + kWhiteMakeup1728 + kWhiteTerminating0;

// A filler byte that no entry of the table claims and that holds no fax
// line start at any alignment.
Bytes Filler(size_t n) { return Bytes(n, 0x55); }

const Bytes kOnce = {0x00, 0x28, 0x9B};

std::vector<IdCase> FaxCases() {
    return {
        {"fax: one line start", kOnce, kNone},
        {"fax: two line starts", Cat({kOnce, kOnce}), kFax},
        {"fax: two line starts after three stray bits", PackBits("101" + kLineStart + kLineStart, true), kFax},
        {"fax: the same bits most significant first", PackBits("101" + kLineStart + kLineStart, false), kNone},
        {"fax: two blank T.4 lines", PackBits(kBlankLine + kBlankLine + kEol, true), kFax},
        {"fax: one blank T.4 line", PackBits(kBlankLine + kEol, true), kNone},
        {"fax: line starts far apart", Cat({kOnce, Filler(1500), kOnce}), kFax},
        {"fax: second start ends on the block's last byte", Cat({kOnce, Filler(2042), kOnce}), kFax},
        {"fax: second start crosses the block's end", Cat({kOnce, Filler(2043), kOnce}), kNone},
        {"fax: both starts after the block", Cat({Filler(2048), kOnce, kOnce}), kNone},
        {"fax: five bytes", Bytes{0x00, 0x28, 0x9B, 0x00, 0x28}, kNone},
        {"fax: empty file", Bytes{}, kNone}
    };
}

TEST(FaxBits, SearchLeavesTheCursorPastTheMatchAndStopsAtTheData) {
    struct Case {
        const char *what;
        Bytes block;  // already in most-significant-first order
        uint16_t remaining;  // data bytes from the cursor's byte on; the rest lies beyond the data
        FIBitCursor start;
        int found;
        FIBitCursor after;
    };
    const Case cases[] = {
        {"match at bit 0", {0x00, 0x14, 0xD9}, 3, {0, 0}, 1, {3, 0}},
        {"match at bit 1", {0x00, 0x0A, 0x6C, 0x80}, 4, {0, 0}, 1, {3, 1}},
        {"match after the cursor's bit", {0xFF, 0x00, 0x14, 0xD9, 0xFF}, 5, {0, 3}, 1, {4, 0}},
        {"last bit beyond the data", {0x00, 0x14, 0xD9}, 2, {0, 0}, 0, {0, 0}},
        {"nothing to search", {0x00, 0x14, 0xD9}, 0, {0, 0}, 0, {0, 0}},
    };
    for (const Case &c : cases) {
        FIBitCursor cursor = c.start;
        std::span<const uint8_t> data = std::span<const uint8_t>(c.block).first(c.start.byte + c.remaining);
        int found = FIFindBitPattern(&cursor, data, 0xFFFFFF00u, 0x0014D900u, 24);
        EXPECT_EQ(found != 0, c.found != 0) << c.what;
        if (c.found) {
            EXPECT_EQ(cursor.byte, c.after.byte) << c.what;
            EXPECT_EQ(cursor.bit, c.after.bit) << c.what;
        }
    }
}

// The line count skips byte positions that cannot start the pattern; it
// must agree with the plain bit-by-bit search run twice, on blocks of
// noise, of zeros and of text with the pattern planted at random bits.
int TwoSearches(std::vector<uint8_t> block) {
    uint8_t table[kBitReversalTableSize];
    FIBuildBitReversalTable(table);
    FITranslateBytes(block, table);
    FIBitCursor cursor{0, 0};
    if (!FIFindBitPattern(&cursor, block, 0xFFFFFF00u, 0x0014D900u, 24)) return 0;
    return FIFindBitPattern(&cursor, block, 0xFFFFFF00u, 0x0014D900u, 24);
}

TEST(FaxBits, LineCountAgreesWithTheBitByBitSearch) {
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    // The pattern's 24 bits as the file stores them, least significant first.
    const uint8_t line[] = {0x00, 0x28, 0x9B};
    for (int round = 0; round < 4000; ++round) {
        // Short blocks, and blocks up to past the checker's 2048 bytes.
        std::vector<uint8_t> block(1 + next() % (round < 3000 ? 300 : 2100));
        for (uint8_t &b : block) b = round % 3 == 0 ? uint8_t(next()) : round % 3 == 1 ? 0 : uint8_t('a' + next() % 26);
        int planted = int(next() % 3);
        for (int p = 0; p < planted; ++p) {
            // Plant at a random bit: shift the stored bits (LSB first) by `bit`.
            size_t at = next() % block.size();
            unsigned bit = next() % 8;
            uint32_t bits = uint32_t(line[0] | line[1] << 8 | line[2] << 16) << bit;
            for (size_t k = 0; k < 4 && at + k < block.size(); ++k) {
                uint8_t keep = k == 0 ? uint8_t((1u << bit) - 1) : 0;
                if (k == 3) keep = uint8_t(~((1u << bit) - 1));
                block[at + k] = uint8_t((block[at + k] & keep) | uint8_t(bits >> (8 * k)));
            }
        }
        std::vector<uint8_t> copy = block;
        int expected = TwoSearches(block) ? 1 : 0;
        ASSERT_EQ(FIHasTwoFaxLines(copy), expected) << "round " << round;
        // The checker itself passes over blocks without a possible line start.
        fitest::CountingObject obj(block);
        FIReader *reader = FIReaderCreate(&obj.io);
        std::vector<uint8_t> firstBlock(block.begin(), block.begin() + long(std::min<size_t>(block.size(), 2048)));
        ASSERT_EQ(FICheckFaxBitStream(reader), TwoSearches(firstBlock) ? kFax : 0) << "round " << round;
        FIReaderFree(reader);
    }
}

// The checker looks for line starts sixty-four, thirty-two and sixteen
// places at a time (as far as its form of the scan goes), testing each
// place's second and third bytes as a pair, and place by place where fewer
// are left. A second line start planted at every place near the start and
// the end of the block (so at every place of a turn and past the last one)
// and at every bit, over zeros and over the pairs that only just fail the
// test, must be found as the bit-by-bit search finds it, in every form.
TEST(FaxBits, LineStartsAreFoundAtEveryPlaceAndBit) {
    const uint8_t line[] = {0x00, 0x28, 0x9B};  // the pattern at bit 0, as stored
    // Stored pairs one lowest bit off the line-start pairs, and zeros.
    const uint8_t fillers[][2] = {{0x00, 0x00}, {0x00, 0x80}, {0x00, 0x40}, {0x65, 0x13}, {0x28, 0x00}};
    fitest::InEachLaneForm([&](const char *form) {
        int found = 0, cases = 0;
        for (const auto &filler : fillers)
            for (size_t size : {size_t(45), size_t(2048), size_t(2051)})
                for (unsigned bit = 0; bit < 8; ++bit)
                    for (size_t at = 3; at < size; at = at == 140 && size > 280 ? size - 140 : at + 1) {
                        std::vector<uint8_t> block(size);
                        for (size_t i = 0; i < size; ++i) block[i] = filler[i % 2];
                        std::copy(std::begin(line), std::end(line), block.begin());  // the first line start
                        uint32_t bits = uint32_t(line[0] | line[1] << 8 | line[2] << 16) << bit;
                        for (size_t k = 0; k < 4 && at + k < size; ++k) {
                            uint8_t keep = k == 0 ? uint8_t((1u << bit) - 1) : 0;
                            if (k == 3) keep = uint8_t(~((1u << bit) - 1));
                            block[at + k] = uint8_t((block[at + k] & keep) | uint8_t(bits >> (8 * k)));
                        }
                        std::vector<uint8_t> first(block.begin(), block.begin() + long(std::min<size_t>(size, 2048)));
                        bool expected = TwoSearches(first) != 0;
                        CountingObject obj(block);
                        FIReader *reader = FIReaderCreate(&obj.io);
                        ASSERT_EQ(FICheckFaxBitStream(reader), expected ? kFax : 0)
                            << form << ", filler " << int(filler[1]) << ", " << size << " bytes, at " << at << " bit "
                            << bit;
                        FIReaderFree(reader);
                        found += expected;
                        ++cases;
                    }
        EXPECT_GT(found, cases / 2) << form;  // most planted starts fit in the block
        EXPECT_LT(found, cases) << form;      // those cut by its end do not
    });
}

TEST(FaxBits, ReversalTableAndTranslation) {
    uint8_t table[kBitReversalTableSize];
    FIBuildBitReversalTable(table);
    EXPECT_EQ(table[0x01], 0x80);
    EXPECT_EQ(table[0x28], 0x14);
    EXPECT_EQ(table[0x9B], 0xD9);
    for (int v = 0; v < 256; ++v) ASSERT_EQ(table[table[v]], v);

    uint8_t block[3] = {0x01, 0x02, 0x03};
    FITranslateBytes(std::span<uint8_t>(block).first(0), table);
    EXPECT_EQ(block[0], 0x01);
    FITranslateBytes(std::span<uint8_t>(block).first(2), table);
    EXPECT_EQ(block[0], 0x80);
    EXPECT_EQ(block[1], 0x40);
    EXPECT_EQ(block[2], 0x03);
}

// ---------------------------------------------------------------- text DXF

std::string Comment(size_t n) { return std::string(n, 'c'); }

std::vector<IdCase> DxfCases() {
    return {
        {"text DXF: header section", Text("  0\nSECTION\n  2\nHEADER\n"), kDxf},
        {"text DXF: comment, lower case, CR LF", Text("999\nmade by hand\n0\nsection\r\n"), kDxf},
        {"text DXF: several comments", Text("999\none\n999\ntwo\n999\n\n  0\nSECTION\n"), kDxf},
        {"text DXF: no break after the value", Text("0\r\nSECTION"), kDxf},
        {"text DXF: code without a line break", Text("0"), kNone},
        {"text DXF: white space before the first code", Text("\r\n\n \t  0\nSECTION\n"), kDxf},
        {"text DXF: text after a blank behind the code", Text("0 anything\nSECTION\n"), kDxf},
        {"text DXF: code 00", Text("00\nSECTION\n"), kDxf},
        {"text DXF: code 0 with a plus sign", Text("+0\nSECTION\n"), kNone},
        {"text DXF: code 0 with a minus sign", Text("-0\nSECTION\n"), kNone},
        {"text DXF: code 2", Text("2\nSECTION\n"), kNone},
        {"text DXF: blanks around the value", Text("0\n \tSECTION  \n"), kDxf},
        {"text DXF: second word in the value", Text("0\nSECTION X\n"), kNone},
        {"text DXF: longer value", Text("0\nSECTIONS\n"), kNone},
        {"text DXF: NUL ends the value", Text(std::string("0\nSECTION\0XYZ\n", 14)), kDxf},
        {"text DXF: NUL inside the value", Text(std::string("0\nSEC\0TION\n", 11)), kNone},
        {"text DXF: LF CR is one break", Text("0\n\rSECTION\n\r"), kDxf},
        {"text DXF: LF LF is two breaks", Text("0\n\nSECTION\n"), kNone},
        {"text DXF: file ends in a comment", Text("999\nunfinished"), kNone},
        {"text DXF: file ends after a comment", Text("999\ncomment\n0"), kNone},
        {"text DXF: comment of 127 bytes", Text("999\n" + Comment(127) + "\n0\nSECTION\n"), kDxf},
        {"text DXF: comment of 128 bytes", Text("999\n" + Comment(128) + "\n0\nSECTION\n"), kNone},
        {"text DXF: comment of 129 bytes", Text("999\n" + Comment(129) + "\n0\nSECTION\n"), kNone},
        {"text DXF: code wrapping to 0", Text("4294967296\nSECTION\n"), kDxf},
        {"text DXF: code wrapping to 999", Text("4294968295\nnote\n0\nSECTION\n"), kDxf},
        {"text DXF: binary banner comes first", Text(std::string("AutoCAD Binary DXF\r\n\x1a\0", 22)), kBinaryDxf}
    };
}

// One reader over text, freed with the fixture.
struct TextReader {
    CountingObject obj;
    FIReader *reader;
    explicit TextReader(const std::string &text) : obj(Text(text)), reader(FIReaderCreate(&obj.io)) {}
    ~TextReader() { FIReaderFree(reader); }
};

TEST(TextLines, BreakFormsLimitAndEndOfData) {
    struct Line {
        const char *text;
        int result;
    };
    struct Case {
        const char *what;
        std::string input;
        uint16_t maxLen;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"four break forms", "a\nb\rc\r\nd\n\re", 8, {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 0}}},
        {"break then end of data", "a\n", 8, {{"a", 1}, {"", 0}}},
        {"CR CR is two breaks", "a\r\rb", 8, {{"a", 1}, {"", 1}, {"b", 0}}},
        {"line at the limit", "abcdef\nx", 4, {{"abcd", 1}, {"ef", 1}, {"x", 0}}},
        {"control bytes are stored", "\t\x01 z\n", 8, {{"\t\x01 z", 1}}},
        {"empty input", "", 8, {{"", 0}}},
    };
    for (const Case &c : cases) {
        TextReader t(c.input);
        for (const Line &l : c.lines) {
            char buf[16];
            std::memset(buf, 'X', sizeof buf);
            EXPECT_EQ(FIReadTextLine(t.reader, buf, c.maxLen), l.result) << c.what << " / " << l.text;
            EXPECT_STREQ(buf, l.text) << c.what;
        }
    }
}

// ---------------------------------------------------------------- X bitmaps and pixmaps

const std::string kXbmSize = "#define b_width 8\n#define b_height 8\n";
const std::string kXbmHotSpot = "#define b_x_hot 1\n#define b_y_hot 1\n";
const std::string kXbmArray = "static char b_bits[] = {\n   0x00, 0x01, 0x02, 0x03 };\n";

std::vector<IdCase> XbmCases() {
    return {
        {"XBM: width, height, array", Text(kXbmSize + kXbmArray), kXbm},
        {"XBM: with the hot spot", Text(kXbmSize + kXbmHotSpot + kXbmArray), kXbm},
        {"XBM: leading comment", Text("/* made by hand */\n" + kXbmSize + kXbmArray), kXbm},
        {"XBM: slash and hash inside the comment", Text("/* a/b #c */\n" + kXbmSize + kXbmArray), kNone},
        {"XBM: leading slash without a second one", Text("/" + kXbmSize + kXbmArray), kNone},
        {"XBM: blank line first", Text("\n" + kXbmSize + kXbmArray), kNone},
        {"XBM: fourteenth token ends the file", Text(kXbmSize + "static char b_bits[] = { 0x00, 0x01, 0x02,"), kNone},
        {"XBM: one byte after the fourteenth token", Text(kXbmSize + "static char b_bits[] = { 0x00, 0x01, 0x02, "),
            kXbm},
        {"XBM: smallest form, 43 bytes", Text("#defin a 1\n#defin b 1\nstatic c d e f g h i\n"), kXbm},
        {"XBM: prefixes count", Text("#defineX w 8\n#defin h 8\nstatic_ char b[] = { 0, 1, 2, 3 };\n"), kXbm},
        {"XBM: upper case does not", Text("#DEFINE w 8\n#define h 8\nstatic char b[] = { 0, 1, 2, 3 };\n"), kNone},
        {"XBM: Static does not", Text("#define w 8\n#define h 8\nStatic char b[] = { 0, 1, 2, 3 };\n"), kNone},
        {"XBM: 48-byte name is one token",
            Text("#define " + std::string(48, 'n') + " 8\n#define h 8\nstatic char b[] = { 0, 1, 2, 3 };\n"), kXbm},
        {"XBM: 49-byte name is split",
            Text("#define " + std::string(49, 'n') + " 8\n#define h 8\nstatic char b[] = { 0, 1, 2, 3 };\n"), kNone},
        {"XBM: three defines", Text(kXbmSize + "#define b_x_hot 1\n" + kXbmArray), kNone},
        {"XBM: a bitmap's comment may say XPM", Text("/* XPM */\n" + kXbmSize + kXbmArray), kXbm}
    };
}

std::vector<IdCase> XpmCases() {
    return {
        {"XPM: the comment alone", Text("/* XPM */"), kXpm},
        {"XPM: XPM2 variant", Text("/** XPM2 */"), kXpm},
        {"XPM: XPM3 variant", Text("/*- XPM3 */"), kXpm},
        {"XPM: pixmap source", Text("/* XPM */\nstatic char *p[] = {\n\"1 1 1 1\",\n};\n"), kXpm},
        {"XPM: tabs and CR LF", Text("/*\tXPM\r\n*/"), kXpm},
        {"XPM: one token", Text("/*XPM*/"), kNone},
        {"XPM: leading space", Text(" /* XPM */"), kNone},
        {"XPM: no closing token", Text("/* XPM"), kNone},
        {"XPM: XPM2 plain form", Text("! XPM2\n1 1 1 1\n"), kNone},
        {"XPM: lower case", Text("/* xpm */"), kNone}
    };
}

// ---------------------------------------------------------------- binary CGM

// A short-form element header: class, id and a parameter length below 31.
Bytes Element(int cls, int id, int len) {
    uint16_t word = uint16_t((cls << 12) | (id << 5) | len);
    return Bytes{uint8_t(word >> 8), uint8_t(word)};
}

const Bytes kBeginMetafile = {0x00, 0x20};
const Bytes kVersion1 = {0x10, 0x22, 0x00, 0x01};
const Bytes kBeginPicture = {0x00, 0x60};

// Class 1 id 4 (a descriptor element) with 30 parameter bytes: 32 bytes.
Bytes Descriptors(size_t n) { return Repeat(Cat({Element(1, 4, 30), Bytes(30, 0x01)}), n); }

std::vector<IdCase> CgmCases() {
    return {
        {"CGM: version 1", Cat({kBeginMetafile, kVersion1}), kCgm},
        {"CGM: version 3", Cat({kBeginMetafile, Bytes{0x10, 0x22, 0x00, 0x03}}), kCgm},
        {"CGM: version 4", Cat({kBeginMetafile, Bytes{0x10, 0x22, 0x00, 0x04}}), kNone},
        {"CGM: version 256", Cat({kBeginMetafile, Bytes{0x10, 0x22, 0x01, 0x00}}), kNone},
        {"CGM: version with long-form length bits", Cat({kBeginMetafile, Bytes{0x10, 0x3F, 0x00, 0x02}}), kCgm},
        {"CGM: begin picture", Cat({kBeginMetafile, kBeginPicture}), kCgm},
        {"CGM: name skipped by its count", Cat({Bytes{0x00, 0x26, 0x05}, Text("hello"), Bytes{0x10, 0x22, 0x00, 0x02}}),
            kCgm},
        {"CGM: count byte beyond the length", Cat({Bytes{0x00, 0x22, 0x05}, Text("abcd"), kVersion1}), kCgm},
        {"CGM: odd name length padded", Cat({Bytes{0x00, 0x25, 0x04}, Text("abcd"), Bytes{0x00}, kVersion1}), kCgm},
        {"CGM: long form, no count byte", Cat({Bytes{0x00, 0x3F, 0x00, 0x05}, Text("abcde"), Bytes{0x00}, kBeginPicture}),
            kCgm},
        {"CGM: escape and external elements",
            Cat({kBeginMetafile, Element(6, 1, 2), Bytes{1, 2}, Element(7, 2, 0), kVersion1}), kCgm},
        {"CGM: last delimiter and descriptor ids", Cat({kBeginMetafile, Element(0, 20, 0), Element(1, 23, 0), kVersion1}),
            kCgm},
        {"CGM: delimiter id 21", Cat({kBeginMetafile, Element(0, 21, 0), kVersion1}), kNone},
        {"CGM: descriptor id 24", Cat({kBeginMetafile, Element(1, 24, 0), kVersion1}), kNone},
        {"CGM: escape id 2", Cat({kBeginMetafile, Element(6, 2, 0), kVersion1}), kNone},
        {"CGM: external id 3", Cat({kBeginMetafile, Element(7, 3, 0), kVersion1}), kNone},
        {"CGM: long-form descriptor", Cat({kBeginMetafile, Bytes{0x10, 0x9F, 0x00, 0x40}, Bytes(64, 0x01), kVersion1}),
            kCgm},
        {"CGM: graphical primitive first", Cat({kBeginMetafile, Element(4, 1, 0), kVersion1}), kNone},
        {"CGM: attribute first", Cat({kBeginMetafile, Element(5, 2, 0), kVersion1}), kNone},
        {"CGM: first word 00 40", Cat({Bytes{0x00, 0x40}, kVersion1}), kNone},
        {"CGM: first word 01 20", Cat({Bytes{0x01, 0x20}, kVersion1}), kNone},
        {"CGM: version at 2562 bytes", Cat({kBeginMetafile, Descriptors(80), kVersion1}), kCgm},
        {"CGM: descriptors reach 2576 bytes", Cat({kBeginMetafile, Descriptors(81), kVersion1}), kNone},
        {"CGM: ends after begin metafile", kBeginMetafile, kNone},
        {"CGM: ends inside the name", Bytes{0x00, 0x26, 0x05, 'a', 'b'}, kNone},
        {"CGM: wrapping lengths end at the data's end",
            Cat({kBeginMetafile, Repeat(Cat({Bytes{0x00, 0x1F, 0xFF, 0xFE}, Bytes(0xFFFE, 0x00)}), 3)}), kNone},
        {"CGM: fax line starts come first", Cat({kBeginMetafile, kBeginPicture, kOnce, kOnce}), kFax}
    };
}

// ---------------------------------------------------------------- IGES

// One 80-column record: 72 data bytes, the section letter, the sequence field.
Bytes Card(char letter, const std::string &sequence, const std::string &data = "") {
    std::string line = data;
    line.resize(72, ' ');
    line += letter;
    line += sequence;
    return Text(line);
}

Bytes Cards(const std::string &brk, std::initializer_list<Bytes> cards) {
    Bytes out;
    for (const Bytes &c : cards) out = Cat({out, c, Text(brk)});
    return out;
}

const Bytes kS1 = Card('S', "      1", "A start record");
const Bytes kS2 = Card('S', "      2");
const Bytes kG1 = Card('G', "      1", "1H,,1H;,");

std::vector<IdCase> IgesCases() {
    return {
        {"IGES: S1 S2 G1 with CR LF", Cards("\r\n", {kS1, kS2, kG1}), kIges},
        {"IGES: with LF", Cards("\n", {kS1, kS2, kG1}), kIges},
        {"IGES: with CR", Cards("\r", {kS1, kS2, kG1}), kIges},
        {"IGES: with LF CR", Cards("\n\r", {kS1, kS2, kG1}), kIges},
        {"IGES: without breaks", Cards("", {kS1, kS2, kG1}), kIges},
        {"IGES: CR CR shifts the next record", Cards("\r\r", {kS1, kS2, kG1}), kNone},
        {"IGES: global section first", Cards("\n", {kG1}), kIges},
        {"IGES: S1 then S3", Cards("\n", {kS1, Card('S', "      3")}), kNone},
        {"IGES: S1 S2 G2", Cards("\n", {kS1, kS2, Card('G', "      2")}), kNone},
        {"IGES: directory after the start", Cards("\n", {kS1, Card('D', "      1")}), kNone},
        {"IGES: file ends in the start section", Cards("\n", {kS1}), kIges},
        {"IGES: partial record after the start", Cat({Cards("\n", {kS1}), Text("short")}), kIges},
        {"IGES: zero-filled number", Cards("\n", {Card('S', "0000001"), Card('G', "0000001")}), kIges},
        {"IGES: left-aligned number is a million", Cards("\n", {Card('S', "1      ")}), kNone},
        {"IGES: NUL ends the number", Cards("\n", {Card('G', std::string("1\0\0\0\0\0\0", 7))}), kIges},
        {"IGES: 79 bytes", Bytes(kG1.begin(), kG1.end() - 1), kNone},
        {"IGES: long start section", Cat({Cards("\n", {kS1, kS2, Card('S', "      3"), Card('S', "      4")}), kG1}),
            kIges}
    };
}

// ---------------------------------------------------------------- one table

// Every case of the families above, end to end through FIIdHandle.
std::vector<IdCase> GraphicsACases() {
    std::vector<IdCase> all;
    for (auto cases : {FaxCases, DxfCases, XbmCases, XpmCases, CgmCases, IgesCases})
        for (IdCase &c : cases()) all.push_back(std::move(c));
    return all;
}

class GraphicsA : public ::testing::TestWithParam<IdCase> {};

TEST_P(GraphicsA, Identifies) { fitest::ExpectIdentified(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, GraphicsA, ::testing::ValuesIn(GraphicsACases()), fitest::CaseName);

// Graphics deviation 3: after a record exactly the delivered bytes that are
// not its line break are given back. A host that delivers one byte when two
// are asked for (hosts may deliver less than asked) gives only the LF after
// a record; stepping back by one for it, as for a lone LF in a complete file,
// would start the next record on the LF. Past the head that the
// identification keeps in memory, those reads go to the host itself.
TEST(Iges, RecordsFromAHostThatDeliversLessThanAsked) {
    Bytes file;
    for (int i = 1; i <= 200; ++i) {
        std::string number = std::to_string(i);
        file = Cat({file, Card('S', std::string(7 - number.size(), ' ') + number), Text("\n")});
    }
    file = Cat({file, kG1, Text("\n")});
    ASSERT_GT(file.size(), 3u * 4096u + 16u);
    fitest::CountingObject obj(file, "part.igs");
    obj.smallReadsGiveOne = 4;
    uint16_t id = 0;
    FIIdHandle(&obj.io, &id);
    EXPECT_EQ(id, kIges);
    EXPECT_EQ(IdentifyBytes(file), kIges);
}

// ---------------------------------------------------------------- table order

TEST(GraphicsAOrder, EarlierEntriesWin) {
    // A bitmap source whose first 80 bytes also form a G 1 record: the IGES
    // entry stands before the bitmap's.
    std::string xbm = "#define a_width 8 #define a_height 8 static char a_bits[] = { 0x00, 0x01";
    xbm.resize(72, ' ');
    std::string asIges = xbm + "G      1\n 0x02 };\n";
    std::string asXbm = xbm + "X      1\n 0x02 };\n";
    EXPECT_EQ(IdentifyBytes(Text(asIges)), kIges);
    EXPECT_EQ(IdentifyBytes(Text(asXbm)), kXbm);
}

// ---------------------------------------------------------------- block limits

// The block checkers judge only the bytes the host delivered, whatever an
// earlier call left in the scratch block, and read no more than one block.
TEST(GraphicsABlocks, StaleScratchIsNotData) {
    struct Case {
        const char *what;
        uint16_t (*check)(FIReader *);
        Bytes whole;     // what the scratch block holds beforehand
        size_t prefix;   // how much of it the file holds
        uint16_t expected;
    };
    const Case cases[] = {
        {"fax", FICheckFaxBitStream, Cat({kOnce, kOnce}), 3, 0},
        {"xbm", FICheckXbm, Text(kXbmSize + kXbmArray), 50, 0},
        {"xpm", FICheckXpm, Text("/* XPM */"), 6, 0},
        // The second record is cut short: the start section ends with the file.
        {"iges", FICheckIgesRecords, Cards("\n", {kS1, Card('S', "      3")}), 90, kIges},
    };
    for (const Case &c : cases) {
        std::memcpy(FIScratch, c.whole.data(), c.whole.size());
        CountingObject obj(Bytes(c.whole.begin(), c.whole.begin() + long(c.prefix)));
        FIReader *reader = FIReaderCreate(&obj.io);
        EXPECT_EQ(c.check(reader), c.expected) << c.what;
        FIReaderFree(reader);
    }
}

TEST(GraphicsABlocks, ReadAtMostOneBlockAndFailWithTheHost) {
    struct Case {
        const char *what;
        uint16_t (*check)(FIReader *);
        uint64_t maxBytes;
    };
    const Case cases[] = {
        {"fax", FICheckFaxBitStream, 2048},
        {"xbm", FICheckXbm, 4096},
        {"xpm", FICheckXpm, 4096},
    };
    Bytes big = Cat({Text("/* XPM */ "), Filler(20000)});
    for (const Case &c : cases) {
        CountingObject obj(big);
        FIReader *reader = FIReaderCreate(&obj.io);
        c.check(reader);
        EXPECT_LE(obj.bytesRead, c.maxBytes) << c.what;
        FIReaderFree(reader);

        CountingObject failing(Text("/* XPM */"));
        failing.failReads = true;
        reader = FIReaderCreate(&failing.io);
        EXPECT_EQ(c.check(reader), 0) << c.what;
        FIReaderFree(reader);
    }
}

}  // namespace
