// The headerless word-processor documents of both function-code dialects,
// and the length-framed block their second dialect uses. Each case runs
// through the checker alone, whose exact answer (0 included) the table may
// hide behind a later entry, and through FIIdHandle over a memory object, so
// that the table's order is part of what is checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "checkers/checkers.h"
#include "checkers/documents/function_codes.h"
#include "formats/registry.h"
#include "io/reader.h"
#include "support/cases.h"
#include "support/counting_object.h"

namespace {

using fitest::ByteList;
using fitest::Bytes;
using fitest::Fill;
using fitest::IdCase;
using fitest::operator+;
using fitest::Repeat;
using fitest::RunChecker;
using fitest::Text;

// The ids stand for the two dialects: kCodes1 is the answer for the first, kCodes2 for the second.
// Groups such as C7 add to the score without marking a dialect, and a file scored by them alone is
// given to the first, so kCodes1 is also the unmarked answer.
constexpr uint16_t kCodes1 = fiformat::kWordPerfect4XDocumentFunctionCodes;
constexpr uint16_t kCodes2 = fiformat::kWordPerfectForMacintoshDocumentTypeWPD0;

// ---------------------------------------------------------------- function codes

const Bytes kLead = Text("Memo ");  // plain text ahead of the codes
// Six bytes: the code, four body bytes, the code again. Six of these reach the deciding score of 6
// and five do not, so the cases use five C7 groups to stop one point short, then add the group
// under test and see whether it scores, rejects or is passed over.
const Bytes kC7 = ByteList({0xC7, 'a', 'b', 'c', 'd', 0xC7});  // +1, no mark
// Eight bytes with a body of six. Besides its point it marks the second dialect, so placing one
// ahead of a group that belongs to the first dialect turns a file with enough points into a
// rejection.
const Bytes kF9 = ByteList({0xF9, 1, 2, 3, 4, 5, 6, 0xF9});    // +1, second dialect
// The opening half of a pair, with FF as the third body byte. The closing D2 is left to the cases,
// which may put text in between. One closed pair decides for the first dialect without further
// groups.
const Bytes kD2Open = ByteList({0xD2, 'a', 'b', 0xFF, 'c', 'd'});
// The six-byte body matters: the same run with five bytes is rejected even when six C7 groups
// follow. At two points a run, three runs reach 6.
const Bytes kD7Run6 = ByteList({0xD7, 1, 2, 3, 4, 5, 6, 0xD7});  // +2, first dialect
// What follows a DC run is part of the test, so the byte after it is left to the cases. Two runs
// confirmed by 0B and 0C decide without other codes. Elsewhere the run stands with four C7 groups
// and has to supply the two missing points, whether a code, text or the end of data comes next.
const Bytes kDcRun6 = ByteList({0xDC, 1, 2, 3, 4, 5, 6, 0xDC});

// Builds the block form shared by several codes: the code byte, a four-byte length, that many body
// bytes, and the length once more, length + 9 bytes in all. The trailing length is a separate
// argument so that a case can make the two disagree.
Bytes Framed(uint8_t code, uint32_t length, uint32_t trailing) {
    // The most significant byte comes first: 3071 is written as 00 00 0B FF.
    Bytes b = ByteList({code, int(length >> 24), int((length >> 16) & 0xFF), int((length >> 8) & 0xFF), int(length & 0xFF)});
    // Lengths from 4096 up get no body, which keeps a huge claimed length from allocating that
    // much. 3072 still gets its full body, so a case that refuses it shows the length limit at
    // work and not a lack of data.
    b = b + Fill(length < 4096 ? length : 0, 'z');
    return b + ByteList({int(trailing >> 24), int((trailing >> 16) & 0xFF), int((trailing >> 8) & 0xFF), int(trailing & 0xFF)});
}

// Codes whose groups have one fixed length, or two lengths that tell the dialects apart. An entry
// holds its name, the file's bytes and the expected id, with 0 for a rejection. New entries have
// to keep their codes below the 3072-byte count, or they test the limit instead of the group.
std::vector<IdCase> FixedAndTwoLengthCases() {
    // The count is compared before a group starts, not at its end. After 3041 plain bytes the
    // sixth C7 group starts at 3041 + 30 = 3071 and is still read; one more plain byte moves it to
    // 3072 and the scan is over. Marks can outweigh points: two short C0 forms and two C7 groups
    // decide, but one short and one long C0 form with the same two groups set both marks and give
    // 0.
    return {
        {"empty", Bytes(), 0},
        {"3072 plain bytes", Fill(3072, 'a'), 0},
        {"six C7 groups", kLead + Repeat(kC7, 6), kCodes1},
        {"five good groups, then a C7 without its close", kLead + Repeat(kC7, 5) + ByteList({0xC7, 1, 2, 3, 4, 'x'}), 0},
        {"C7 body cut by the end of data", kLead + Repeat(kC7, 5) + ByteList({0xC7, 1, 2}), 0},
        {"the sixth group is still read when the count is 3071", Fill(3041, 'a') + Repeat(kC7, 6), kCodes1},
        {"the count reaches 3072 first", Fill(3042, 'a') + Repeat(kC7, 6), 0},
        {"codes without score: C1 and others", kLead + Repeat(ByteList({0xC1, 1, 2, 0xC1, 0xE0, 1, 2, 0xE0}), 10), 0},
        {"DA scores when its second body byte is below 4", kLead + Repeat(ByteList({0xDA, 9, 3, 0xDA}), 6), kCodes1},
        {"DA with a high second body byte", kLead + Repeat(ByteList({0xDA, 0, 4, 0xDA}), 6), 0},
        {"CD scores when its body differs from the code", kLead + Repeat(ByteList({0xCD, 1, 0xCD}), 6), kCodes1},
        {"CD whose body repeats the code", kLead + Repeat(ByteList({0xCD, 0xCD, 0xCD}), 6), 0},
        {"long fixed groups: E3 and F1", kLead + Repeat(ByteList({0xE3}) + Fill(148, 1) + ByteList({0xE3}), 3) +
                                            Repeat(ByteList({0xF1}) + Fill(104, 1) + ByteList({0xF1}), 3), kCodes1},
        {"F9 groups: second dialect", kLead + Repeat(kF9, 6), kCodes2},
        {"D8 groups: first dialect", kLead + Repeat(ByteList({0xD8, 1, 2, 0xD8}), 6), kCodes1},
        {"D8 after a second-dialect mark", kLead + kF9 + ByteList({0xD8, 1, 2, 0xD8}) + Repeat(kC7, 5), 0},
        {"F4 after a first-dialect mark", kLead + ByteList({0xD8, 1, 2, 0xD8, 0xF4, 1, 2, 0xF4}) + Repeat(kC7, 5), 0},
        {"C2 short form", kLead + Repeat(ByteList({0xC2, 'A', 0xC2}), 6), kCodes1},
        {"C2 long form", kLead + Repeat(ByteList({0xC2, 'A', 'B', 0xC2}), 6), kCodes2},
        {"C2 of neither length", kLead + ByteList({0xC2, 'A', 'B', 'C'}) + Repeat(kC7, 6), 0},
        {"C0 short and long forms set both marks", kLead + ByteList({0xC0, 1, 2, 3, 4, 0xC0}) +
                                                        ByteList({0xC0, 1, 2, 3, 4, 'x', 6, 7, 8, 0xC0}) + Repeat(kC7, 2), 0},
        {"C0 short forms", kLead + Repeat(ByteList({0xC0, 1, 2, 3, 4, 0xC0}), 2) + Repeat(kC7, 2), kCodes1},
        {"C0 long forms", kLead + Repeat(ByteList({0xC0, 1, 2, 3, 4, 'x', 6, 7, 8, 0xC0}), 2) + Repeat(kC7, 2), kCodes2},
        {"F3 short form", kLead + Repeat(ByteList({0xF3}) + Fill(98, 'q') + ByteList({0xF3}), 6), kCodes1},
        {"F3 long form", kLead + Repeat(ByteList({0xF3}) + Fill(194, 'q') + ByteList({0xF3}), 6), kCodes2},
        {"C3 with a low first body byte scores 4", kLead + Repeat(ByteList({0xC3, 1, 'b', 'c', 0xC3}), 2), kCodes1},
        {"C3 with a high first body byte scores 2", kLead + Repeat(ByteList({0xC3, 'a', 'b', 'c', 0xC3}), 2), 0},
        {"C4 with a high first body byte is four bytes without a close",
         kLead + ByteList({0xC4, 0x80, 'a', 'b', 'c'}) + Repeat(kC7, 6), kCodes1},
        {"C4 escape cut by the end of data", kLead + Repeat(kC7, 5) + ByteList({0xC4, 0x80, 'a'}), 0},
        {"C4 two-length group", kLead + Repeat(ByteList({0xC4, 1, 2, 3, 0xC4}), 3), kCodes1},
    };
}

// Codes that occur as a framed block in the second dialect and as a pair, run or fixed group in
// the first, along with codes that reject outright. A single framed block decides for the second
// dialect. When the frame does not match, the same bytes may be read again: C9 00 00 00 05
// followed by x bytes has 78787878 where the trailing 5 belongs, and passes as the 42-byte C9
// group of the first dialect.
std::vector<IdCase> FramedPairRunCases() {
    // Six body bytes, then FF, x1 = 1 and x2 = 2. The pair holds when x2 is not below x1, so 1, 1
    // passes and 2, 1 does not. If FF is not in its place it is searched for: after the 'a',
    // fourteen other bytes before FF are accepted and fifteen end the scan. The closing E2 is
    // added by the case.
    const Bytes e2Open = ByteList({0xE2, 1, 2, 3, 4, 5, 6, 0xFF, 1, 2});
    return {
        {"C9 with a framed block", kLead + Framed(0xC9, 5, 5), kCodes2},
        {"C9 of the first dialect", kLead + ByteList({0xC9}) + Fill(40, 'x') + ByteList({0xC9}) + kC7, kCodes1},
        {"C9 with a mismatched trailing length is read as first dialect", kLead + ByteList({0xC9, 0, 0, 0, 5}) + Fill(36, 'x') +
                                                                        ByteList({0xC9}) + kC7, kCodes1},
        {"framed length 3071", kLead + Framed(0xF5, 3071, 3071), kCodes2},
        {"framed length 3072 is too long", kLead + Framed(0xF5, 3072, 3072), 0},
        {"framed length 0", kLead + Framed(0xFA, 0, 0), 0},
        {"framed block past the end of data", kLead + ByteList({0xFE, 0, 0, 1, 0, 'x', 'y'}), 0},
        {"framed length cut short", kLead + ByteList({0xFE, 0, 0}), 0},
        {"F6 rejects", kLead + Repeat(kC7, 5) + ByteList({0xF6}), 0},
        {"FD rejects", kLead + ByteList({0xFD}) + Repeat(kC7, 6), 0},
        {"FC rejects", kLead + ByteList({0xFC}) + Repeat(kC7, 6), 0},
        {"DF with a framed block", kLead + Framed(0xDF, 16, 16), kCodes2},
        {"DF run of the first dialect", kLead + ByteList({0xDF, 'a', 0xDF, 0xDF, 0xDF}) + Repeat(kC7, 6), kCodes1},
        {"DF run after a second-dialect mark", kLead + kF9 + ByteList({0xDF, 'a', 0xDF}) + Repeat(kC7, 5), 0},
        {"DF run that never closes", kLead + Repeat(kC7, 5) + ByteList({0xDF, 'a', 'b'}), 0},
        {"D2 pair", kLead + kD2Open + Text("text") + ByteList({0xD2}), kCodes1},
        {"D2 without FF in its body", kLead + ByteList({0xD2, 'a', 'b', 'c', 'd', 'e'}) + Text("text") + ByteList({0xD2}), 0},
        {"D2 after an F9 group", kLead + kF9 + kD2Open + ByteList({0xD2}), 0},
        {"F2 pair", kLead + ByteList({0xF2, 1, 2, 3, 0}) + ByteList({0xF2}), kCodes1},
        {"F2 without its 00", kLead + ByteList({0xF2, 1, 2, 3, 4}) + ByteList({0xF2}), 0},
        {"E2 pair", kLead + e2Open + ByteList({0xE2}), kCodes1},
        {"E2 with x2 below x1", kLead + ByteList({0xE2, 1, 2, 3, 4, 5, 6, 0xFF, 2, 1}) + ByteList({0xE2}), 0},
        {"E2 finds its FF after a search", kLead + ByteList({0xE2, 1, 2, 3, 4, 5, 6, 'a', 'b', 'c', 0xFF, 1, 1, 0xE2}),
         kCodes1},
        {"E2 search ends the scan at the 16th byte", kLead + Repeat(kC7, 5) + ByteList({0xE2, 1, 2, 3, 4, 5, 6, 'a'}) +
                                                         Fill(15, 'b') + ByteList({0xFF, 1, 1}) + kC7, 0},
        {"E2 search finds FF at the 15th byte", kLead + Repeat(kC7, 5) + ByteList({0xE2, 1, 2, 3, 4, 5, 6, 'a'}) +
                                                    Fill(14, 'b') + ByteList({0xFF, 1, 1}) + kC7, kCodes1},
        {"E2 with a framed block", kLead + Framed(0xE2, 8, 8), kCodes2},
        {"D1 opened, closed by FF", kLead + ByteList({0xD1, 1, 2, 0xFF, 0xFF, 5, 6}) + Text("x") + ByteList({0xFF, 1, 2, 0xD1}),
         kCodes1},
        {"D1 closed by FF without D1 after it", kLead + ByteList({0xD1, 1, 2, 0xFF, 0xFF, 5, 6, 0xFF, 1, 2, 'x'}), 0},
        {"D1 without its FF FF", kLead + ByteList({0xD1, 1, 2, 0xFF, 4, 5, 6}) + Repeat(kC7, 6), 0},
        {"D1 complete in itself scores nothing",
         kLead + ByteList({0xD1, 1, 2, 0xFF, 0xFF, 0xFF, 6, 7, 0xD1}) + Repeat(kC7, 5), 0},
        {"D1 complete, then six C7", kLead + ByteList({0xD1, 1, 2, 0xFF, 0xFF, 0xFF, 6, 7, 0xD1}) + Repeat(kC7, 6),
         kCodes1},
        {"D1 with a framed block", kLead + Framed(0xD1, 4, 4), kCodes2},
        {"FF with no open D1 ends the scan", kLead + Repeat(kC7, 5) + ByteList({0xFF}) + Repeat(kC7, 5), 0},
        {"without the FF the same file decides", kLead + Repeat(kC7, 5) + Repeat(kC7, 5), kCodes1},
        {"D7 runs of six bytes", kLead + Repeat(kD7Run6, 3), kCodes1},
        {"D7 run of five bytes", kLead + ByteList({0xD7, 1, 2, 3, 4, 5, 0xD7}) + Repeat(kC7, 6), 0},
        {"D7 run after a second-dialect mark", kLead + kF9 + kD7Run6 + Repeat(kC7, 5), 0},
        {"D7 run that never closes", kLead + Repeat(kC7, 5) + ByteList({0xD7}) + Fill(50, 'r'), 0},
        {"D7 run past the count limit loses two points", Fill(2950, 'a') + Repeat(kC7, 2) + kD7Run6 + ByteList({0xD7}) +
                                                              Fill(200, 'r') + ByteList({0xD7}), 0},
        {"the same runs within the count decide", Fill(2650, 'a') + Repeat(kC7, 2) + kD7Run6 + ByteList({0xD7}) +
                                                      Fill(200, 'r') + ByteList({0xD7}), kCodes1},
        {"DC run confirmed by 0B", kLead + kDcRun6 + ByteList({0x0B}) + kDcRun6 + ByteList({0x0C}), kCodes1},
        {"DC run followed by a code hands it on", kLead + kDcRun6 + Repeat(kC7, 4), kCodes1},
        {"DC run followed by text", kLead + kDcRun6 + Text("x") + Repeat(kC7, 4), kCodes1},
        {"DC run at the end of the data", kLead + Repeat(kC7, 4) + kDcRun6, kCodes1},
        {"ED run of the first dialect", kLead + ByteList({0xED, 0xED}) + Repeat(kF9, 6), 0},
        {"E9 groups", kLead + Repeat(ByteList({0xE9, 1, 2, 3, 4, 5, 6, 0xE9}), 3), kCodes1},
        {"E9 run to a far E9", kLead + ByteList({0xE9, 1, 2, 3, 4, 5, 6}) + Fill(5000, 'e') + ByteList({0xE9}) + Repeat(kC7, 6),
         0},
        {"E9 run to a near E9", kLead + ByteList({0xE9, 1, 2, 3, 4, 5, 6}) + Fill(20, 'e') + ByteList({0xE9}) + Repeat(kC7, 6),
         kCodes1},
        // Markup deviation 2: the count stops at 0xFFFF. Wrapped, this run of
        // 65636 would leave it at 105 and the six C7 groups would decide.
        {"E9 run longer than 64 KiB ends the scan instead of restarting it",
         kLead + ByteList({0xE9, 1, 2, 3, 4, 5, 6}) + Fill(65628, 'e') + ByteList({0xE9}) + Repeat(kC7, 6), 0},
        {"E9 run without a closing E9", kLead + Repeat(kC7, 5) + ByteList({0xE9, 1, 2, 3, 4, 5, 6}) + Fill(5000, 'e'), 0},
        {"EA runs with FF: second dialect", kLead + Repeat(ByteList({0xEA, 'a', 0xFF, 0x00, 0xEA}), 3), kCodes2},
        {"EA run with 00 first: first dialect", kLead + ByteList({0xEA, 0x00, 0xFF, 0xEA}) + Repeat(kF9, 6), 0},
        {"EA run with 00 then C7 groups", kLead + ByteList({0xEA, 0x00, 0xEA}) + Repeat(kC7, 6), kCodes1},
        {"EA run without a close", kLead + Repeat(kC7, 5) + ByteList({0xEA, 'a'}), 0},
        {"BC pads score when the code repeats", kLead + Repeat(ByteList({0xBC, 'x', 0xBC}), 6), kCodes1},
        {"BC pad of other bytes is skipped", kLead + ByteList({0xBC, 'x', 'y'}) + Repeat(kC7, 6), kCodes1},
        {"BE and BF are single bytes", kLead + Repeat(ByteList({0xBE, 0xBF}) + kC7, 6), kCodes1},
    };
}

// Each case through the checker alone, then through the whole table.
void ExpectCodeCases(const std::vector<IdCase> &cases) {
    // This pass pins the checker's own answer, so a wrong id or a missed rejection shows up even
    // if the full table would arrive at another result.
    fitest::ExpectChecked(FICheckFunctionCodes, cases);
    // A file that this checker turns down may still be claimed by another entry of the table, so
    // the pass is told which two ids belong to the function codes.
    fitest::ExpectIdentifiedWithin(cases, {kCodes1, kCodes2});
}

TEST(FunctionCodes, FixedAndTwoLengthGroups) { ExpectCodeCases(FixedAndTwoLengthCases()); }

TEST(FunctionCodes, FramedBlocksPairsAndRuns) { ExpectCodeCases(FramedPairRunCases()); }

// Guards the cost of the scan in both directions: a long file without codes is given up at the
// count, and a file full of codes is left as soon as the score suffices.
TEST(FunctionCodes, ScanStopsAtItsCount) {
    uint32_t end = 0;
    EXPECT_EQ(RunChecker(FICheckFunctionCodes, Fill(1 << 20, 'a'), &end), 0);
    // A plain byte adds one to the count, so out of 1 MiB the reader has moved exactly 3072 bytes
    // when the scan gives up.
    EXPECT_EQ(end, 3072u);
    // Rich in codes: decided within the first few.
    EXPECT_EQ(RunChecker(FICheckFunctionCodes, Repeat(kC7, 1 << 12), &end), kCodes1);
    // Of 4096 groups six are read, 36 bytes, and the reader stands just behind the sixth closing
    // C7.
    EXPECT_EQ(end, 6u * kC7.size());
}

// Markup deviation 4: an end of data inside the E2 search for FF, or at x1
// or x2, rejects at once, as inside a body: the host is asked for more once.
// (Read as a byte, it would be searched past, or compared, and read again.)
TEST(FunctionCodes, EndOfDataInsideAnE2OpeningRejectsAtOnce) {
    // The body of six is complete here, so whatever is appended falls into the part after it: the
    // search for FF, then x1, then x2.
    const Bytes e2 = kLead + ByteList({0xE2, 1, 2, 3, 4, 5, 6});
    // The data ends during the search after 'a', at x1 after the FF, and at x2 after FF 01.
    for (const Bytes &b : {e2 + Text("a"), e2 + ByteList({0xFF}), e2 + ByteList({0xFF, 1})}) {
        fitest::CountingObject obj(b);
        FIReader *r = FIReaderCreate(&obj.io);
        EXPECT_EQ(FICheckFunctionCodes(r), 0) << b.size();
        FIReaderFree(r);
        // A checker that went on after the end of data would ask the host again and raise this
        // number, though its answer might still be 0. The count is what tells the two apart.
        EXPECT_EQ(obj.reads, 2) << b.size() << " bytes: the data, then one empty read";
    }
}


// ---------------------------------------------------------------- framed blocks

struct SizedCase {
    const char *what;
    Bytes bytes;  // what follows the code byte
    bool matches;
    // Position after a match, counted from behind the code byte: the body plus two four-byte
    // lengths, so length 3071 gives 3079. Entries that do not match leave it 0 and it is not
    // compared.
    uint32_t endOnMatch;
};

// FIMatchSizedBlock is called with the code byte already read. On a match it leaves the reader
// behind the trailing length; on any failure listed here it puts the reader back where it was,
// which lets the caller try the same code as a group of the first dialect.
TEST(FunctionCodes, SizedBlockMatchesOrRestoresThePosition) {
    auto Block = [](uint32_t length, uint32_t trailing) {
        Bytes b = Framed(0xC9, length, trailing);
        // The loop below puts a C9 in front of all entries, including those written out by hand,
        // so the one from Framed has to go.
        b.erase(b.begin());  // the code byte stands before the reader
        return b;
    };
    // Accepted lengths run from 1 to 3071. The failures stop at different depths: inside the
    // leading length, at the range test, inside the body, inside the trailing length, and at the
    // comparison of the two lengths, so the way back is tested from each of them.
    const SizedCase cases[] = {
        {"length 1", Block(1, 1), true, 9},
        {"length 3071", Block(3071, 3071), true, 3079},
        {"length 3072", Block(3072, 3072), false, 0},
        {"length 0", Block(0, 0), false, 0},
        {"trailing length differs", Block(8, 9), false, 0},
        {"trailing length cut short", ByteList({0, 0, 0, 2, 'a', 'b', 0, 0}), false, 0},
        {"body past the end of data", ByteList({0, 0, 0, 9, 'a'}), false, 0},
        {"leading length cut short", ByteList({0, 0}), false, 0},
        {"nothing at all", Bytes(), false, 0},
    };
    for (const SizedCase &c : cases) {
        SCOPED_TRACE(c.what);
        // With the code byte in front, the position to restore is 1 and not 0, so a return to the
        // start of the data would be noticed.
        fitest::CountingObject obj(ByteList({0xC9}) + c.bytes);
        FIReader *r = FIReaderCreate(&obj.io);
        // Consumes the code as a caller would. The positions below count from here, so the test
        // stops if this fails.
        ASSERT_EQ(FIGetByte(r), 0xC9);
        EXPECT_EQ(FIMatchSizedBlock(r), c.matches);
        // A match of length 1 ends at 1 + 9 = 10.
        EXPECT_EQ(FIReaderTell(r), c.matches ? 1 + c.endOnMatch : 1u);
        // The position alone does not show that the reader can deliver data again after running
        // into the end, so the next byte is read as well. The empty entry has no such byte, and
        // bytes[0] would be out of range.
        if (!c.matches && !c.bytes.empty()) {
            EXPECT_EQ(FIGetByte(r), c.bytes[0]);  // the reader reads on from there
        }
        FIReaderFree(r);
    }
}

}  // namespace
