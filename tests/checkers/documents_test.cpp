// The document checkers, end to end through FIIdHandle over memory objects:
// one table of cases per checker, each file also cut short at several
// lengths, where the answer must stay sound and the reading bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "checkers/checkers.h"
#include "fi/fi.h"
#include "io/reader.h"
#include "formats/registry.h"
#include "support/cases.h"
#include "support/counting_object.h"
#include "support/identify.h"
#include "support/lane_forms.h"

namespace {

using fiformat::kDocumentBeginningWithControlSequence11h;
using fiformat::kDocumentOfLengthFramedBlocks;
using fiformat::kDocumentWith128ByteLayoutTrailerVersion2OrLe;
using fiformat::kDocumentWith128ByteLayoutTrailerVersionAbove;
using fiformat::kDocumentWith53040201HeaderAndChecksum;
using fiformat::kDocumentWithDirectoryOf14ByteEntries;
using fiformat::kDocumentWithEscapeSequenceHeader;
using fiformat::kDocumentWithFF03B3TextBlock16BitBlockNumber;
using fiformat::kDocumentWithFF03B3TextBlockLetteredHeader;
using fiformat::kDocumentWithFF03B3TextBlockPlainHeader;
using fiformat::kDocumentWithPageNumberMarkers;
using fiformat::kDocumentWithPipeCodeSequenceAtOffset118;
using fiformat::kDocumentWithPipeCodeSequenceAtOffset120;
using fiformat::kLotusWordProDocument;
using fiformat::kLotusWordProDocumentVersionByteAbove10;
using fiformat::kTextWithEmbeddedLineBreakCodes;
using fiformat::kTextWithEmbeddedPlusSignCodes;
using fiformat::kTextWithTwoLetterCodesAfterByteAE;
using fiformat::kWordPerfect50Document;
using fiformat::kWordStarDocument;
constexpr uint16_t kNone = FI_UNIDENTIFIED;
// Some cases are bigger than this: the one with block 258 is 258 * 512 + 5 = 132101 bytes long, so
// the limit there also rules out reading the whole file.
constexpr uint64_t kReadBudget = 64 * 1024;  // what one identification may read of a small file

using fitest::Doc;

std::string Repeat(const std::string &s, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += s;
    return out;
}

struct Case {
    std::string what;
    std::vector<uint8_t> bytes;
    // With kNone here and `needs` left at 0, the shortened files are held to the read budget only;
    // their IDs are not compared.
    uint16_t expected;
    // The shortest prefix that the answer needs; 0 means the whole file.
    // Shorter prefixes must not give the expected ID.
    size_t needs = 0;
};

struct Counted {
    uint16_t id = 0;
    uint64_t bytesRead = 0;
};

// The options are 0 for the length of the call. The count covers the entire identification, not
// just the checker that answered.
Counted IdentifyCounted(std::vector<uint8_t> bytes) {
    fitest::ScopedOptions options(0);
    fitest::CountingObject obj(std::move(bytes));
    Counted c;
    FIIdHandle(&obj.io, &c.id);
    c.bytesRead = obj.bytesRead;
    return c;
}

// Lengths near both ends, the quarters between, and needs - 1, the longest prefix that must lose
// the answer. A file of 16 bytes that needs them all gives 0, 1, 2, 3, 7, 4, 8, 12, 13, 14 and 15.
std::vector<size_t> CutLengths(size_t size, size_t needs) {
    std::vector<size_t> cuts = {0, 1, 2, 3, 7, size / 4, size / 2, size * 3 / 4, size - 3, size - 2, size - 1};
    if (needs > 0) cuts.push_back(needs - 1);
    std::vector<size_t> out;
    for (size_t n : cuts) {
        // Unsigned subtraction wraps for files under three bytes, so size - 3 becomes a huge
        // number; the n < size test drops it. An empty file gets no cuts at all.
        if (n < size && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
    }
    return out;
}

// Every case whole, then cut short: a cut file reads within the budget,
// loses the expected ID once a byte it needs is gone, and keeps it while
// every byte it needs is there. A checker that judges the file by its end
// (`judgesTheEnd`) may also lose it then, and answers nothing else.
void RunCases(const std::vector<Case> &cases, bool judgesTheEnd = false) {
    for (const Case &c : cases) {
        Counted whole = IdentifyCounted(c.bytes);
        EXPECT_EQ(whole.id, c.expected) << c.what;
        EXPECT_EQ(fitest::IdentifyBytes(c.bytes), c.expected) << c.what << " (through a memory object)";
        EXPECT_LE(whole.bytesRead, kReadBudget) << c.what;
        const size_t needs = c.needs != 0 ? c.needs : c.bytes.size();
        for (size_t n : CutLengths(c.bytes.size(), needs)) {
            std::vector<uint8_t> cut(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n));
            Counted part = IdentifyCounted(cut);
            EXPECT_LE(part.bytesRead, kReadBudget) << c.what << " cut to " << n;
            // What the answer needs is there: the expected ID; a byte it
            // needs is gone: never the expected ID.
            if (n >= needs && judgesTheEnd) {
                // A cut can leave a length the checker refuses while the bytes it needs are still
                // there, so no answer is accepted here, but a different ID is not.
                EXPECT_TRUE(part.id == c.expected || part.id == kNone) << c.what << " cut to " << n << ": " << part.id;
            } else if (n >= needs) {
                EXPECT_EQ(part.id, c.expected) << c.what << " cut to " << n;
            } else if (c.expected != kNone) {
                // A different ID is allowed here: a Word Pro file, for example, can get the
                // sibling ID once byte 48 is gone. Refused cases have no ID to lose.
                EXPECT_NE(part.id, c.expected) << c.what << " cut to " << n;
            }
        }
    }
}

// ---------------------------------------------------------------- text blocks

// A clean, unlettered header with selector 0 pointing at block 3, whose
// marker FF 03 B3 ends the file.
Doc BlockHeader() {
    // The bytes at 420 and 467 stay zero, which keeps the header clean and unlettered. Block 3
    // leads to 3 * 512 + 2 = 1538, so the file is 1541 bytes long.
    Doc d;
    d.Put(440, {5}).Put(508, {0x10}).Put(511, {0}).Put(512, {3}).Put(3 * 512 + 2, {0xFF, 0x03, 0xB3});
    return d;
}

// Selector 4 with a 16-bit block number at 512, the header otherwise unclean.
Doc WideBlockHeader(uint16_t block) {
    // The values at 420, 469 and 508 show that selector 4 does without the clean-header rules; a 0
    // at 508, for one, is refused under selector 0.
    Doc d;
    d.Put(420, {1}).Put(469, {7}).Put(508, {0}).Put(511, {4}).LE16(512, block);
    // Block 258 is 0x0102, whose low byte alone would lead to block 2, where no marker stands, so
    // that case needs both bytes of the number.
    d.Put(size_t(block) * 512 + 2, {0xFF, 0x03, 0xB3});
    return d;
}

// Byte 440 passes with 9 and fails with 10; byte 508 passes with 1 and 254 and fails with 0 and
// 255. Block 1 is refused under both selectors even with its marker at 514. The 512-byte file ends
// just before the block number. The row for 65535 keeps the marker of block 2 but points at
// 33553922, past the end.
TEST(TextBlockHeader, Cases) {
    RunCases({
        {"clean header, no letter, block 3", BlockHeader(), kDocumentWithFF03B3TextBlockPlainHeader},
        {"upper-case letter at 467", BlockHeader().Put(467, {'W'}), kDocumentWithFF03B3TextBlockLetteredHeader},
        {"lower-case letter at 467", BlockHeader().Put(467, {'w'}), kNone},
        {"non-zero byte 420", BlockHeader().Put(420, {1}), kDocumentWithFF03B3TextBlockLetteredHeader},
        {"count 9 at 440", BlockHeader().Put(440, {9}), kDocumentWithFF03B3TextBlockPlainHeader},
        {"count 10 at 440", BlockHeader().Put(440, {10}), kNone},
        {"non-zero byte 441", BlockHeader().Put(441, {1}), kNone},
        {"non-zero byte 499", BlockHeader().Put(499, {1}), kNone},
        {"non-zero byte 500", BlockHeader().Put(500, {1}), kNone},
        {"byte 508 of 1", BlockHeader().Put(508, {1}), kDocumentWithFF03B3TextBlockPlainHeader},
        {"byte 508 of 254", BlockHeader().Put(508, {254}), kDocumentWithFF03B3TextBlockPlainHeader},
        {"byte 508 of 0", BlockHeader().Put(508, {0}), kNone},
        {"byte 508 of 255", BlockHeader().Put(508, {255}), kNone},
        {"non-zero byte 470 makes it unclean", BlockHeader().Put(470, {1}), kNone},
        {"block 1 with the marker at 514", BlockHeader().Put(512, {1}).Put(514, {0xFF, 0x03, 0xB3}), kNone},
        {"block 64", BlockHeader().Put(512, {64}).Put(64 * 512 + 2, {0xFF, 0x03, 0xB3}), kDocumentWithFF03B3TextBlockPlainHeader},
        {"wrong marker", BlockHeader().Put(1540, {0xB4}), kNone},
        {"selector 2", BlockHeader().Put(511, {2}), kNone},
        {"header only, 512 bytes", Doc().Put(440, {5}).Put(508, {0x10}).Resize(512), kNone},
        {"selector 4, block 258, unclean and lettered", WideBlockHeader(258), kDocumentWithFF03B3TextBlock16BitBlockNumber},
        {"selector 4, block 2", WideBlockHeader(2), kDocumentWithFF03B3TextBlock16BitBlockNumber},
        {"selector 4, block 1", WideBlockHeader(1), kNone},
        {"selector 4, block 65535 past the end", WideBlockHeader(2).LE16(512, 0xFFFF), kNone},
        {"an FF WPC header is claimed first",
         BlockHeader().Put(0, {0xFF, 'W', 'P', 'C', 0, 0, 0, 0, 0x01, 0x0A, 0x00, 0x00}), kWordPerfect50Document, 16},
    });
}

// A directory of `count` entries whose entry `index` has kind 99, check
// value `check` and data offset `offset`; 0xB3 at `markerAt` ends the file.
Doc Directory(uint16_t count, size_t index, uint16_t check, uint32_t offset, size_t markerAt) {
    Doc d;
    d.LE16(0, count);
    // Entries of 14 bytes follow a 4-byte start, so entry 5 is at 74. The data begins after the
    // last entry, at 4 + 14 * 130 = 1824, or at 3588 for 256 entries, and the marker is looked for
    // at that base plus `offset`.
    size_t entry = 4 + 14 * index;
    d.LE16(entry, 99).LE16(entry + 2, check);
    d.Put(entry + 8, {uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16)});
    d.Put(markerAt, {0xB3});
    return d;
}

// Counts of 130 and 256 pass while 131 fails with its marker correctly at 1838. The first entry of
// kind 99 settles the answer: if its check value is not 456 or its offset misses, a later entry
// that would pass does not help. The 256-entry file with its marker at 1824 is resized to 3589 so
// that byte 3588 exists and is simply not 0xB3.
TEST(TextDirectory, Cases) {
    RunCases({
        {"130 entries, marker at 1824", Directory(130, 0, 456, 0, 1824), kDocumentWithDirectoryOf14ByteEntries},
        {"256 entries, marker at 3588", Directory(256, 0, 456, 0, 3588), kDocumentWithDirectoryOf14ByteEntries},
        {"256 entries, marker at 1824 only", Directory(256, 0, 456, 0, 1824).Resize(3589), kNone},
        {"131 entries", Directory(131, 0, 456, 0, 1838), kNone},
        {"kind 99 at entry 5, offset 272", Directory(130, 5, 456, 0x110, 1824 + 0x110), kDocumentWithDirectoryOf14ByteEntries},
        {"offset with a third byte", Directory(130, 0, 456, 0x10000, 1824 + 0x10000), kDocumentWithDirectoryOf14ByteEntries},
        {"check value 457, a later entry would pass",
         Directory(130, 0, 457, 0, 1824).LE16(4 + 14, 99).LE16(4 + 16, 456), kNone},
        {"first kind-99 entry misses the marker, a later one hits it",
         Directory(130, 0, 456, 5, 1824).LE16(4 + 14, 99).LE16(4 + 16, 456), kNone},
        {"no entry of kind 99", Doc().LE16(0, 130).Put(1824, {0xB3}), kNone},
        {"offset past the end", Directory(130, 0, 456, 0xFFFFFF, 1824), kNone},
        {"directory cut inside", Directory(130, 0, 456, 0, 1824).Resize(100), kNone},
        // The third offset byte is end of data: with 32-bit arithmetic the
        // Part's reading gives 1824 + 0xF8E2 + 0xFFFF0000 = 2, where the 0xB3
        // at byte 2 would make it 1041. A directory cut short is no directory.
        {"the file ends inside the kind-99 entry's offset",
         std::vector<uint8_t>{0x82, 0x00, 0xB3, 0x00, 0x63, 0x00, 0xC8, 0x01, 0x00, 0x00, 0x00, 0x00, 0xE2, 0xF8},
         kNone},
        {"a valid block header is claimed first",
         Directory(130, 0, 456, 0, 1824).Put(440, {5}).Put(508, {0x10}).Put(512, {3}).Put(1538, {0xFF, 0x03, 0xB3}),
         kDocumentWithFF03B3TextBlockPlainHeader, 1541},
    });
}

// ---------------------------------------------------------------- code census

using fitest::Text;

const std::string kBreak = "\x0E\x0D\x0A";
// The literal is split because a hex escape takes as many hex digits as follow, and the A would
// otherwise join the AE.
const std::string kCodeAL = "\xAE" "AL";

// 'x' at 0, then filler, with line-break triples ending at the given offsets.
Doc BreaksEndingAt(std::initializer_list<size_t> ends, size_t size) {
    Doc d(size, 'a');
    // A leading plus or zero byte changes the outcome in the rows below, so the first byte is
    // neither. Each `end` is the offset of a triple's last byte: 4095 fills 4093 to 4095.
    d.Put(0, {'x'});
    for (size_t end : ends) d.Put(end - 2, kBreak);
    return d;
}

// In each form of the anchor search.
TEST(CodeCensus, Cases) {
    // A leading plus code is worth 31, so one later code brings the score to the 32 that plus
    // codes need. Line breaks and letter codes need 3.
    const std::string plus32 = "+\xD1" + std::string(20, 'a') + "+\xD2";
    // The whole table runs for each form, so the forms must agree on each row. On equal scores
    // plus codes win over line breaks, and line breaks over letter codes. A triple counts if it
    // ends by 4095; one listed code before it moves that limit by two, so 4097 then counts and
    // 4098 does not.
    fitest::InEachLaneForm([&](const char *form) {
        SCOPED_TRACE(form);
        RunCases({
            {"empty file", std::vector<uint8_t>{}, kNone},
            {"leading plus and one more code: 32", Text(plus32), kTextWithEmbeddedPlusSignCodes},
            {"leading plus and no more code: 31", Text("+\xD1" + std::string(20, 'a')), kNone},
            {"32 plus codes without a leading plus", Text("x" + Repeat("+\xD4", 32)), kTextWithEmbeddedPlusSignCodes},
            {"31 plus codes without a leading plus", Text("x" + Repeat("+\xD1", 31)), kNone},
            {"plus before another byte", Text("x" + Repeat("+\xD3", 40)), kNone},
            {"plus 40 ties breaks 40", Text("x" + Repeat("+\xD1", 40) + Repeat(kBreak, 40)), kTextWithEmbeddedPlusSignCodes, 65},
            {"three line-break triples of each kind", Text("x\x0A\x0BR\x0D\x0A\x0F" + kBreak), kTextWithEmbeddedLineBreakCodes},
            {"breaks 3 tie letters 3", Text("x" + Repeat(kCodeAL, 3) + Repeat(kBreak, 3)), kTextWithEmbeddedLineBreakCodes},
            {"three letter codes", Text("x" + Repeat(kCodeAL, 3)), kTextWithTwoLetterCodesAfterByteAE},
            {"letters 3 beat breaks 2", Text("x" + Repeat(kBreak, 2) + "\xAE" "FS\xAE" "UL\xAE" "DF"), kTextWithTwoLetterCodesAfterByteAE},
            {"three letter codes after a zero byte", Text(std::string(1, '\0') + Repeat(kCodeAL, 3)), kNone},
            {"unlisted codes score nothing", Text("x" + Repeat("\xAEZZ", 3)), kNone},
            {"bytes after an unlisted code are examined", Text("x" + Repeat("\xAE\x0D\x0A\x0F", 3)), kTextWithEmbeddedLineBreakCodes},
            {"a listed code breaks the triple around it", Text("x" + Repeat("\x0E\x0D\xAE" "AL\x0A", 3)), kTextWithTwoLetterCodesAfterByteAE, 18},
            {"code cut short at the end", Text("x" + Repeat(kBreak, 3) + "\xAE" "A"), kTextWithEmbeddedLineBreakCodes, 10},
            {"triple ending at 4095 is examined", BreaksEndingAt({10, 20, 4095}, 4200), kTextWithEmbeddedLineBreakCodes, 4096},
            {"triple ending at 4096 is not", BreaksEndingAt({10, 20, 4096}, 4200), kNone},
            {"a listed code moves the limit by two",
             BreaksEndingAt({10, 20, 4097}, 4200).Put(30, kCodeAL), kTextWithEmbeddedLineBreakCodes, 4098},
            {"and no further", BreaksEndingAt({10, 20, 4098}, 4200).Put(30, kCodeAL), kNone},
        });
    });
}

// ---------------------------------------------------------------- high-bit text

const std::string kGoodLine = "xy\xE1 z\r\n";  // a top-bit word end before a space

std::vector<uint8_t> MarkAt(size_t offset) {
    // Three full lines take the first 21 bytes and the appended tail brings the fourth mark: x and
    // y follow the filler, and 0xE1 lands at `offset`, which must be at least 23. A mark needs the
    // space after it, so one at 1022 needs 1024 bytes.
    Doc d(offset - 2, 'a');
    d.Put(0, Repeat(kGoodLine, 3)).Append("xy\xE1 z");
    return d;
}

// Four marked lines are needed. A good line is 7 bytes, so the fourth mark is at 21 + 2 = 23 and
// the separator confirming it at 24, which gives the 25 in `needs`. The stray-byte row puts a line
// of 9 bytes that does not count in front, hence 9 + 25 = 34. With lines of 8 bytes the byte at 28
// settles it, hence 29.
TEST(HighBitText, Cases) {
    RunCases({
        {"four good lines", Text(Repeat(kGoodLine, 4)), kWordStarDocument, 25},
        {"the same without top bits", Text(Repeat("xya z\r\n", 4)), kNone},
        {"soft line breaks end lines", Text(Repeat("xy\xE1 z\x8D\x8A", 4)), kWordStarDocument, 25},
        {"soft spaces separate", Text(Repeat("xy\xE1\xA0z\r\n", 4)), kWordStarDocument, 25},
        {"three good lines", Text(Repeat(kGoodLine, 3)), kNone},
        {"unfinished last line counts", Text(Repeat(kGoodLine, 3) + "xy\xE1 z"), kWordStarDocument, 25},
        {"two stray bytes and one mark end the check",
         Text("xy\xE1 z\xC1q\xC2q\r\n" + Repeat(kGoodLine, 4)), kNone},
        {"one stray byte and one mark: the line does not count, the check goes on",
         Text("xy\xE1 z\xC1q\r\n" + Repeat(kGoodLine, 4)), kWordStarDocument, 34},
        {"top-bit byte inside a word sets a plain word end", Text(Repeat("xy\xE1 a\xE1" "b c\r\n", 4)), kNone},
        {"a cleared top-bit byte lets the next one mark", Text(Repeat("xa\xE1\xE2 z\r\n", 4)), kWordStarDocument, 29},
        {"a mark before a carriage return is no mark", Text(Repeat("xy\xE1\r\n", 4)), kNone},
        {"escape-bracketed top-bit bytes are marks", Text(Repeat("ab\x1B\xC1\x1C" "c\r\n", 4)), kWordStarDocument, 29},
        {"fourth mark at 1022 is seen", MarkAt(1022), kWordStarDocument, 1024},
        {"fourth mark at 1023 is not", MarkAt(1023), kNone},
        {"two bytes", Text("a\xE1"), kNone},
    });
}

// ---------------------------------------------------------------- layout trailer

const std::string kLayoutMarker = "\x1A\x1A" "LAYOUT 000\r\n";

std::string Prose(size_t n) {
    // The phrase is 27 characters, so n / 27 + 1 copies hold more than n and the cut returns
    // exactly n. For 100 that is 4 copies, 108 characters.
    std::string s = Repeat("Words of a plain document. ", n / 27 + 1);
    return s.substr(0, n);
}

// Prose with a 0x1A byte at `pad`.
std::string ProseWithPadAt(size_t n, size_t pad) {
    std::string s = Prose(n);
    s[pad] = '\x1A';
    return s;
}

// The text, the marker, `pads` bytes of 0x1A, a layout record of `version`.
Doc Layout(const std::string &text, size_t pads, uint8_t version) {
    // Callers choose text and padding so that the record begins on a multiple of 128. The marker
    // is 14 bytes, so 100 + 14 + 14 puts the record at 128 and its version byte at 130.
    Doc d;
    d.Append(text + kLayoutMarker + std::string(pads, '\x1A'));
    std::string record(128, '\0');
    record[2] = char(version);
    return d.Append(record);
}

// A file of `size` bytes whose layout section pads up to `recordStart`.
Doc LayoutAt(size_t recordStart, size_t size) {
    const size_t pads = 18;
    // Text, marker and padding add up to `recordStart`: for 15232 the text is 15200 bytes. The
    // subtractions here and below are unsigned, so `recordStart` must be at least 32 and `size` at
    // least `recordStart` + 128.
    Doc d = Layout(Prose(recordStart - pads - kLayoutMarker.size()), pads, 1);
    return d.Append(Prose(size - d.size()));
}

// Lengths of 256 and 257 pass, 258 does not. A marker that ends exactly on a record boundary still
// needs padding, so there 0 bytes of it fail and 128 pass. A file of 5120 bytes is searched from
// its start, but at 5248 a section in the first record goes unseen. At 20224 bytes a section
// padded up to 15232 is found, and one that ends a record earlier is not.
TEST(LayoutTrailer, Cases) {
    RunCases({
        {"text, marker, padding, version 1", Layout(Prose(100), 14, 1), kDocumentWith128ByteLayoutTrailerVersion2OrLe},
        {"version 2", Layout(Prose(100), 14, 2), kDocumentWith128ByteLayoutTrailerVersion2OrLe},
        {"version 3", Layout(Prose(100), 14, 3), kDocumentWith128ByteLayoutTrailerVersionAbove},
        {"one stray byte at the end", Layout(Prose(100), 14, 1).Append("!"), kDocumentWith128ByteLayoutTrailerVersion2OrLe, 256},
        {"two stray bytes at the end", Layout(Prose(100), 14, 1).Append("!!"), kNone},
        {"marker ending on a record boundary, no padding", Layout(Prose(114), 0, 1), kNone},
        {"marker ending on a record boundary, a record of padding", Layout(Prose(114), 128, 1), kDocumentWith128ByteLayoutTrailerVersion2OrLe},
        {"three 0x1A before the letters: missed", Layout(Prose(97) + "\x1A", 16, 1), kNone},
        {"five 0x1A before the letters: found", Layout(Prose(95) + "\x1A\x1A\x1A", 16, 1), kDocumentWith128ByteLayoutTrailerVersion2OrLe},
        {"a padded record in the text starts the scan early", Layout(ProseWithPadAt(600, 127), 26, 3), kDocumentWith128ByteLayoutTrailerVersionAbove},
        {"5120 bytes are searched whole", Layout(Prose(100), 14, 1).Append(Prose(5120 - 256)), kDocumentWith128ByteLayoutTrailerVersion2OrLe, 131},
        {"5248 bytes: the first record is outside", Layout(Prose(100), 14, 1).Append(Prose(5248 - 256)), kNone},
        {"20224 bytes: padding at the first sample", LayoutAt(15232, 20224), kDocumentWith128ByteLayoutTrailerVersion2OrLe, 15235},
        {"20225 bytes: the same sample", LayoutAt(15232, 20225), kDocumentWith128ByteLayoutTrailerVersion2OrLe, 15235},
        {"20224 bytes: section one record too early", LayoutAt(15104, 20224), kNone},
        {"no layout section", Text(Prose(256)), kNone},
        {"an escape header before the text: the layout comes first", Layout("\x1B[1$K" + Prose(95), 14, 1), kDocumentWith128ByteLayoutTrailerVersion2OrLe},
    }, /*judgesTheEnd=*/true);
}


// ---------------------------------------------------------------- length chain

// Consecutive blocks, each framed by its length at both ends.
Doc Chain(std::initializer_list<uint16_t> lengths) {
    Doc d;
    size_t position = 0;
    for (uint16_t length : lengths) {
        // For a length of 2 both writes hit the same two bytes, so the block is its own trailer. A
        // length of 0 at the start would put the trailer before the file, so lengths must be at
        // least 2.
        d.BE16(position, length).BE16(position + length - 2, length);
        position += length;
    }
    return d;
}

// Four blocks whose second is so long that the 16-bit positions wrap: its
// trailer sits at 8 and the third block starts at 10.
Doc WrappingChain() {
    Doc d;
    d.BE16(0, 16).BE16(14, 16);
    // 16 + 0xFFFA = 65546, which is 10 in 16 bits, with the trailer two bytes before it at 8. Both
    // lie inside the first block, clear of its own length words at 0 and 14.
    d.BE16(16, 0xFFFA).BE16(8, 0xFFFA);
    d.BE16(10, 32).BE16(40, 32);
    d.BE16(42, 8).BE16(48, 8);
    return d;
}

// The limit of 2048 applies to where the fourth block and its trailer begin. Lengths 2000, 20, 20,
// 10 end at 2050 and put the trailer at 2048; a last length of 20 moves it to 2058. A last block
// of 2 is its own trailer, at 2048 in one row and 2049 in the next.
TEST(LengthChain, Cases) {
    RunCases({
        {"four blocks of 16", Chain({16, 16, 16, 16}), kDocumentOfLengthFramedBlocks},
        {"a first block of 2 is its own trailer", Chain({2, 16, 16, 16}), kDocumentOfLengthFramedBlocks},
        {"a first block of 0", Doc(64), kNone},
        {"fourth trailer at 2058", Chain({2000, 20, 20, 20}), kNone},
        {"fourth trailer at 2048", Chain({2000, 20, 20, 10}), kDocumentOfLengthFramedBlocks},
        {"fourth block at 2048", Chain({2008, 20, 20, 2}), kDocumentOfLengthFramedBlocks},
        {"fourth block at 2049", Chain({2009, 20, 20, 2}), kNone},
        {"positions wrap at 65536", WrappingChain(), kDocumentOfLengthFramedBlocks},
        {"a trailer that differs", Chain({16, 16, 16, 16}).BE16(46, 17), kNone},
        {"three blocks only", Chain({16, 16, 16}), kNone},
        {"line-break triples inside: the census comes first", Chain({16, 16, 16, 16}).Put(2, Repeat(kBreak, 3)), kTextWithEmbeddedLineBreakCodes,
         11},
    });
}

// ---------------------------------------------------------------- checksum

// "S" 04 02 01, the range fields, words in the range, and the checksum
// that closes them.
Doc Checksummed(uint16_t startField, uint16_t endField, size_t size) {
    // The words are written over whatever is there, so the range must stay clear of the fields in
    // bytes 0 to 9. A start field of 0xFFEA wraps to 10, the first offset after the checksum.
    Doc d(size);
    d.Put(0, {'S', 4, 2, 1}).LE16(4, endField).LE16(6, startField);
    uint16_t sum = 0;
    // The loop stops only when both offsets are equal, so the two fields must differ by an even
    // number or it would never end. The odd-length rows therefore change the end field afterwards.
    for (uint16_t p = uint16_t(startField + 32); p != uint16_t(endField + 32); p = uint16_t(p + 2)) {
        d.LE16(p, uint16_t(p * 7 + 1));
        sum = uint16_t(sum + d.LE16At(p));
    }
    // The stored word is the negative of the sum, so that sum and checksum add up to 0 in 16 bits.
    // Words 1 and 2, for example, need 0xFFFD.
    return d.LE16(8, uint16_t(0 - sum));
}

Doc SmallChecksum(uint16_t word1, uint16_t word2, uint16_t checksum) {
    return Doc().Put(0, {'S', 4, 2, 1}).LE16(4, 4).LE16(6, 0).LE16(8, checksum).LE16(32, word1).LE16(34, word2);
}

// A stored checksum of 0 is refused even though the words 1 and 0xFFFF do add up to 0. The start
// may wrap, 0xFFF0 giving 16, but the end may not: 0xFFF0 + 32 counts as past the limit of 2048
// and not as 16.
TEST(WordChecksum, Cases) {
    RunCases({
        {"words 1 and 2, checksum 0xFFFD", SmallChecksum(1, 2, 0xFFFD), kDocumentWith53040201HeaderAndChecksum},
        {"a wrong checksum", SmallChecksum(1, 2, 0xFFFC), kNone},
        {"words summing to 0 with checksum 0", SmallChecksum(1, 0xFFFF, 0), kNone},
        {"empty range", Doc(64).Put(0, {'S', 4, 2, 1}).LE16(8, 1), kNone},
        {"range up to 2048", Checksummed(0, 2016, 2048), kDocumentWith53040201HeaderAndChecksum},
        {"range up to 2049", Checksummed(1, 2017, 2049), kNone},
        {"an end field near 65535 does not wrap to a small end",
         Checksummed(0xFFEA, 0xFFF0, 64).LE16(4, 0xFFF0), kNone},
        {"odd length", Checksummed(0, 4, 64).LE16(4, 5), kNone},
        {"start wraps to 16", Checksummed(0xFFF0, 4, 36), kDocumentWith53040201HeaderAndChecksum},
        {"start above end", Checksummed(0, 4, 4096).LE16(6, 100), kNone},
        {"not the entry's lead bytes", SmallChecksum(1, 2, 0xFFFD).Put(3, {2}), kNone},
    });
}

// ---------------------------------------------------------------- page markers

// Five header fields at 256 and page numbers from 266.
Doc Pages(std::initializer_list<uint16_t> fields, std::initializer_list<uint16_t> pages) {
    Doc d(266);
    size_t at = 256;
    // The comma keeps the step inside the loop's single statement; after a semicolon it would run
    // once, behind the loop.
    for (uint16_t f : fields) d.LE16(at, f), at += 2;
    for (uint16_t p : pages) d.LE16(at, p), at += 2;
    return d;
}

Doc WithPageMarks(Doc d, std::initializer_list<uint32_t> pages) {
    for (uint32_t p : pages) d.Put(size_t(p) * 1024, {0x86});
    return d;
}

// The first field is the page count, lowered by one each for a non-zero third and fourth field: 2
// becomes 0, 1 wraps to 65535, and a 7 still takes off only one. At most three numbers are then
// read, so the trailing page 0 in two rows does no harm, though a page 0 that is read is refused.
// The row with the unmarked third page is resized to 3073 so that byte 3072 exists.
TEST(PageMarkers, Cases) {
    RunCases({
        {"one page, marked at 2048", WithPageMarks(Pages({1, 0, 0, 0, 0}, {2}), {2}), kDocumentWithPageNumberMarkers},
        {"one page, unmarked", Pages({1, 0, 0, 0, 0}, {2}).Put(2048, {0x85}), kNone},
        {"count lowered to 0 reads no page", Pages({2, 0, 1, 1, 0}, {}), kDocumentWithPageNumberMarkers},
        {"count wraps to 65535: three pages", WithPageMarks(Pages({1, 0, 1, 1, 0}, {1, 2, 3}), {1, 2, 3}), kDocumentWithPageNumberMarkers},
        {"count wraps, third page unmarked", WithPageMarks(Pages({1, 0, 1, 1, 0}, {1, 2, 3}), {1, 2}).Resize(3073),
         kNone},
        {"at most three page numbers are read", WithPageMarks(Pages({5, 0, 0, 0, 0}, {1, 2, 3, 0}), {1, 2, 3}), kDocumentWithPageNumberMarkers},
        {"count lowered by one", WithPageMarks(Pages({3, 0, 7, 0, 0}, {1, 2, 0}), {1, 2}), kDocumentWithPageNumberMarkers},
        {"byte 2 non-zero", WithPageMarks(Pages({1, 0, 0, 0, 0}, {2}), {2}).Put(2, {1}), kNone},
        {"first field 0", WithPageMarks(Pages({0, 0, 0, 0, 0}, {2}), {2}), kNone},
        {"second field non-zero", WithPageMarks(Pages({1, 1, 0, 0, 0}, {2}), {2}), kNone},
        {"fifth field non-zero", WithPageMarks(Pages({1, 0, 0, 0, 1}, {2}), {2}), kNone},
        {"page number 0", Pages({1, 0, 0, 0, 0}, {0}).Put(0, {0}), kNone},
        {"page past the end", Pages({1, 0, 0, 0, 0}, {0xFFFF}), kNone},
    });
}

// ---------------------------------------------------------------- marker sequences

TEST(EscapeHeader, Cases) {
    // Zeros before the 1 are skipped, and reaching the end of the file while skipping them is a
    // refusal.
    RunCases({
        {"ESC [ 1 $ K", Text("\x1B[1$K"), kDocumentWithEscapeSequenceHeader},
        {"zeros before the 1", Text("\x1B[0001$K"), kDocumentWithEscapeSequenceHeader},
        {"text after the header is not read", Text("\x1B[1$K and the document"), kDocumentWithEscapeSequenceHeader, 5},
        {"2 in place of 1", Text("\x1B[2$K"), kNone},
        {"nothing but zeros to the end", Text("\x1B[" + std::string(100, '0')), kNone},
        {"K missing", Text("\x1B[1$"), kNone},
        {"an earlier entry claims ESC [ 1 1 h", Text("\x1B[11h"), kDocumentBeginningWithControlSequence11h},
    });
}

// "t" 00 at 0, 40 00 at 118, and the window from 120.
Doc Pipe120(const std::string &window, size_t size = 220) {
    // The default of 220 is 120 plus the 100 bytes of the window; a file that ends sooner is
    // refused even if its codes are complete.
    Doc d(size, 'a');
    return d.Put(0, {'t', 0}).Put(118, {0x40, 0}).Put(120, window);
}

// The window from 118, which begins with the entry's "|N".
Doc Pipe118(const std::string &window, size_t size = 218) { return Doc(size, 'a').Put(118, window); }

// Three things must come in order: |N, an @, then |O. The byte after a | is used up whatever it
// is, so in ||N the second | cannot open a code and the N stands alone. The hundredth byte from
// 120 is 219, where the O of a |O at 218 is still read.
TEST(PipeSequence, Cases) {
    RunCases({
        {"|N, later @, later |O", Pipe120("|Naaaa@aaaa|O"), kDocumentWithPipeCodeSequenceAtOffset120},
        {"the file ends at 150", Pipe120("|Naaaa@aaaa|O", 150), kNone},
        {"a second | before the N", Pipe120("||N@|O"), kNone},
        {"|X returns to waiting for |", Pipe120("|N@|X|O"), kDocumentWithPipeCodeSequenceAtOffset120},
        {"no @ between", Pipe120("|N|O"), kNone},
        {"a | after | is not a new one", Pipe120("|N@||O"), kNone},
        {"O as the hundredth byte", Pipe120("|N@").Put(218, "|O"), kDocumentWithPipeCodeSequenceAtOffset120},
        {"O as the hundred-and-first byte", Pipe120("|N@", 221).Put(219, "|O"), kNone},
        {"from 118", Pipe118("|Naa@aa|O"), kDocumentWithPipeCodeSequenceAtOffset118},
        {"from 118, the file one byte short", Pipe118("|Naa@aa|O", 217), kNone},
        {"from 118, |N alone", Pipe118("|N"), kNone},
        {"from 118, no @", Pipe118("|N|O"), kNone},
        {"a t 00 file without 40 00 at 118 goes to the later entry", Pipe118("|N@|O").Put(0, {'t', 0}), kDocumentWithPipeCodeSequenceAtOffset118},
    });
}

// The name takes bytes 0 to 6, so `b7` and `b8` follow it directly. The default size ends with
// byte 15, which has to be zero.
Doc WordPro(uint8_t b7, uint8_t b8, size_t size = 16) { return Doc(size).Put(0, "WordPro").Put(7, {b7, b8}); }

// 0D FB at 7 settles the answer without byte 48. Otherwise a byte 48 of up to 10 gives one ID and
// a higher one the other, which also goes to files too short to have that byte. That is why a 10
// there needs 49 bytes and an 11 just 16.
TEST(WordProHeader, Cases) {
    RunCases({
        {"0D FB at 7", WordPro(0x0D, 0xFB), kLotusWordProDocument},
        {"0D FB at 7, byte 48 high", WordPro(0x0D, 0xFB, 64).Put(48, {0xFF}), kLotusWordProDocument, 16},
        {"byte 48 of 10", WordPro(0, 0, 64).Put(48, {10}), kLotusWordProDocument, 49},
        {"byte 48 of 11", WordPro(0, 0, 64).Put(48, {11}), kLotusWordProDocumentVersionByteAbove10, 16},
        {"0D FC at 7 falls through to byte 48", WordPro(0x0D, 0xFC, 64), kLotusWordProDocument, 49},
        {"exactly 48 bytes", WordPro(0, 0, 48), kLotusWordProDocumentVersionByteAbove10, 16},
        {"a non-zero byte at 15 fails the entry", WordPro(0x0D, 0xFB).Put(15, {1}), kNone},
    });
}

// ---------------------------------------------------------------- reading bounds

// Each checker over a large file made to keep it reading as long as it can:
// what it takes from the host stays within its own few windows.
TEST(DocumentCheckers, ReadWithinTheirBoundsOfALargeFile) {
    constexpr size_t kLarge = 1 << 20;
    // The checkers are called directly, so the count is free of what others would read during an
    // identification, and an `answer` of 0 is a refusal. The range from 132 to 36 can be closed
    // only by wrapping through 64 KiB. Listed codes stretch the census, since each takes 3 bytes
    // but moves the limit by two.
    const struct {
        const char *what;
        uint16_t (*check)(FIReader *);
        std::vector<uint8_t> bytes;
        uint16_t answer;
        uint64_t maxRead;
    } cases[] = {
        {"block header pointing far", FICheckTextBlockHeader, WideBlockHeader(1000).Resize(kLarge), kDocumentWithFF03B3TextBlock16BitBlockNumber,
         2 * kReaderWindowSize},
        {"directory of 256 entries", FICheckTextDirectory, Doc(kLarge).LE16(0, 256), 0, 3 * kReaderWindowSize},
        {"census of listed codes", FICheckCodeCensus, Doc(kLarge).Put(0, Repeat(kCodeAL, kLarge / 3)), kTextWithTwoLetterCodesAfterByteAE,
         8 * kReaderWindowSize},
        {"high-bit text", FICheckHighBitText, Text(Repeat(kGoodLine, kLarge / 7)), kWordStarDocument, kReaderWindowSize},
        {"layout padding everywhere", FICheckLayoutTrailer, Doc(kLarge, 0x1A), 0, 6 * kReaderWindowSize},
        {"length chain", FICheckLengthChain, Chain({2000, 20, 20, 10}).Resize(kLarge), kDocumentOfLengthFramedBlocks, 2 * kReaderWindowSize},
        {"checksum range wrapping through 64 KiB", FICheckWordChecksum, Checksummed(0, 4, kLarge).LE16(6, 100), 0,
         34 * kReaderWindowSize},
        {"checksum range of odd length", FICheckWordChecksum, Checksummed(0, 4, kLarge).LE16(4, 5), 0,
         kReaderWindowSize},
        {"page numbers far apart", FICheckPageMarkers,
         WithPageMarks(Pages({5, 0, 0, 0, 0}, {1, 300, 600}), {1, 300, 600}).Resize(kLarge), kDocumentWithPageNumberMarkers,
         3 * kReaderWindowSize},
        {"pipe window", FICheckPipeSequence120, Pipe120("|N@").Resize(kLarge, '|'), 0, kReaderWindowSize},
        {"word-pro header", FICheckWordProHeader, WordPro(0, 0, kLarge), kLotusWordProDocument, kReaderWindowSize},
    };
    for (const auto &c : cases) {
        // A new object for each case starts the count at zero. The reader works over it, so it has
        // to outlive the reader.
        fitest::CountingObject obj(c.bytes);
        FIReader *r = FIReaderCreate(&obj.io);
        // Nothing below can run without a reader, so this ends the test. The answer is checked
        // with EXPECT, which lets a mismatch go on to free the reader.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(c.check(r), c.answer) << c.what;
        FIReaderFree(r);
        EXPECT_LE(obj.bytesRead, c.maxRead) << c.what;
    }
}

}  // namespace
