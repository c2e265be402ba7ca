// Small hand-made programs, one case per instruction and its failure forms.
#include <gtest/gtest.h>

#include <cstring>

#include "signature/bytecode.h"
#include "signature/interpreter.h"
#include "support/cases.h"
#include "support/counting_object.h"

using namespace fisig;
using fitest::CountingObject;

namespace {

using fitest::Hex;

// One run of the interpreter. The description doubles as the failure message and, through the name
// generator, as the name of the test, so two cases must not end up with the same one: gtest wants
// unique names.
struct Case {
    const char *what;
    const char *program;  // hex, without the closing FF E0
    const char *data;     // hex
    uint16_t expected;
    // Three explicit NULs stand for a file without an extension. The matcher is handed three
    // characters, so a shorter extension is padded, as "RB\0" is in the table.
    const char *ext = "\0\0\0";
    int64_t positionAfter = -1;  // reader position after the run, when it matters
};

// Class {00020906-0000-0000-C000-000000000046} as its bytes lie in memory: the first three fields
// low byte first (06 09 02 00), the last eight bytes in written order.
const uint8_t kClassId[16] = {0x06, 0x09, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

// Operands of more than one byte are low byte first. In "seek", FF 01 03 00 00 00 moves to offset
// 3, 44 matches the byte there and FF 08 02 00 answers 2. In "seekend", FE FF FF FF is -2, which
// in four bytes of data lands on 43 44. For notrange16 the data 34 12 is the word 0x1234, inside
// 0x1000..0x1FFF, so the answer is 0; 34 22 is 0x2234, outside, and the program goes on to answer
// 5.
const Case kCases[] = {
    {"literal matches", "41 42 FF 08 01 00", "41 42", 1},
    {"literal differs", "41 42 FF 08 01 00", "41 43", 0},
    {"literal at end of data", "41 42 FF 08 01 00", "41", 0},
    {"literal FF", "FF FF FF 08 01 00", "FF", 1},
    {"literal FF at end of data", "41 FF FF FF 08 01 00", "41", 0},
    {"seek", "FF 01 03 00 00 00 44 FF 08 02 00", "41 42 43 44", 2},
    {"seek past the end then read", "FF 01 10 00 00 00 44 FF 08 02 00", "41 42 43 44", 0},
    {"not: differs", "FF 03 41 FF 08 03 00", "42", 3},
    {"not: equal", "FF 03 41 FF 08 03 00", "41", 0},
    {"not: end of data", "FF 03 41 FF 08 03 00", "", 0},
    {"range: all inside", "FF 04 03 41 5A FF 08 04 00", "41 42 43", 4, "\0\0\0", 3},
    {"range: end of data", "FF 04 03 41 5A FF 08 04 00", "41 42", 0},
    {"range: one outside", "FF 04 03 41 5A FF 08 04 00", "41 61 43", 0},
    {"range: count 0 does nothing", "FF 04 00 41 5A FF 08 04 00", "", 4, "\0\0\0", 0},
    {"notrange16: word inside", "FF 05 01 00 10 FF 1F FF 08 05 00", "34 12", 0},
    {"notrange16: word outside", "FF 05 01 00 10 FF 1F FF 08 05 00", "34 22", 5},
    {"notrange16: half a word", "FF 05 01 00 10 FF 1F FF 08 05 00", "34", 0},
    {"notrange16: count 0", "FF 05 00 00 10 FF 1F FF 08 05 00", "", 5},
    {"skip", "FF 06 02 43 FF 08 06 00", "41 42 43", 6},
    {"skip past the end", "FF 06 05 FF 08 06 00", "41 42 43", 0},
    {"skip 0", "FF 06 00 FF 08 06 00", "", 6},
    {"rewind", "41 FF 0A 41 FF 08 07 00", "41", 7},
    {"either: first", "FF 0D 68 69 FF 08 08 00", "68", 8},
    {"either: second", "FF 0D 68 69 FF 08 08 00", "69", 8},
    {"either: neither", "FF 0D 68 69 FF 08 08 00", "6A", 0},
    {"either: end of data", "FF 0D 68 69 FF 08 08 00", "", 0},
    {"ext matches", "FF 0E 03 52 42 46 FF 08 09 00", "", 9, "RBF"},
    {"ext differs", "FF 0E 03 52 42 46 FF 08 09 00", "", 0, "RB\0"},
    {"ext missing", "FF 0E 03 52 42 46 FF 08 09 00", "", 0},
    {"ext count 0", "FF 0E 00 FF 08 09 00", "", 9},
    {"ext cursor goes on", "FF 0E 01 52 FF 0E 02 42 46 FF 08 09 00", "", 9, "RBF"},
    {"ext cursor past the third character", "FF 0E 03 52 42 46 FF 0E 01 52 FF 08 09 00", "", 0, "RBF"},
    {"seekend", "FF 0F FE FF FF FF 43 44 FF 08 0A 00", "41 42 43 44", 10},
    {"seekend before the start", "FF 0F F0 FF FF FF FF 08 0A 00", "41 42", 0},
    {"escape without meaning", "FF 07 41 FF 08 0B 00", "41", 11},
    {"check of an unknown checker answers 0", "FF 0C 01 00 FF 08 0C 00", "", 0},
    {"program running into its end answers 0", "41", "41", 0},
};

class InterpreterCase : public ::testing::TestWithParam<Case> {};

// Runs one table row against an in-memory object, with the storage flag at 0. The checks are
// EXPECT and not ASSERT, so that a failing row still reaches the call that frees the reader.
TEST_P(InterpreterCase, Runs) {
    const Case &c = GetParam();
    std::vector<uint8_t> program = Hex(c.program);
    // Every row gets its FF E0 here. A row that answers with FF 08 stops before it; the last row,
    // a lone 41, matches its byte, runs into this end and must answer 0.
    program.push_back(kEscape);
    program.push_back(kEnd);
    CountingObject obj(Hex(c.data));
    FIReader *r = FIReaderCreate(&obj.io);
    EXPECT_EQ(FIMatchSignature(program.data(), r, c.ext, 0, kClassId), c.expected) << c.what;
    // -1 leaves the position unchecked. The two range rows that set it show that three tested
    // bytes are consumed (position 3) and that a count of 0 consumes none (position 0).
    if (c.positionAfter >= 0) {
        EXPECT_EQ(FIReaderTell(r), uint32_t(c.positionAfter)) << c.what;
    }
    FIReaderFree(r);
}

// gtest finds this by argument-dependent lookup when it prints a parameter, so it has to stay in
// the namespace of Case. Without it the struct would be printed as raw bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << c.what; }

INSTANTIATE_TEST_SUITE_P(EveryInstruction, InterpreterCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return fitest::TestNameOf(info.param.what); });

// Runs one program three times: with the storage flag off, with it on and the right class, and
// with it on and a class that differs in one bit. Only the second may answer 1.
TEST(Interpreter, ClassIdNeedsAStorageAndEveryByte) {
    std::vector<uint8_t> program = {kEscape, kClsid};
    // The sixteen bytes follow the opcode as they stand, with no escaping and no length.
    program.insert(program.end(), kClassId, kClassId + 16);
    for (uint8_t b : {uint8_t(kEscape), uint8_t(kId), uint8_t(1), uint8_t(0), uint8_t(kEscape), uint8_t(kEnd)}) program.push_back(b);
    // The object has no data at all, so an answer can only come from the flag and the class ID
    // passed in.
    CountingObject obj({});
    FIReader *r = FIReaderCreate(&obj.io);
    EXPECT_EQ(FIMatchSignature(program.data(), r, "\0\0\0", 0, kClassId), 0);  // not a storage
    EXPECT_EQ(FIMatchSignature(program.data(), r, "\0\0\0", 1, kClassId), 1);
    uint8_t other[16];
    std::memcpy(other, kClassId, 16);
    // Turns the last byte from 46 into 47. A comparison that stopped short of the sixteenth byte
    // would still answer 1.
    other[15] ^= 1;
    EXPECT_EQ(FIMatchSignature(program.data(), r, "\0\0\0", 1, other), 0);
    EXPECT_EQ(obj.bytesRead, 0u);
    FIReaderFree(r);
}

// Holds the builder macros to exact bytes. The entries are constexpr, so they are assembled while
// compiling, and they carry no closing FF E0. The size is asserted first because memcmp reads as
// many bytes as the expected array has.
TEST(Builders, ProduceTheByteCode) {
    // ID(1503) is 0x05DF and so ends the entry as FF 08 DF 05.
    constexpr Entry gif = E(REWIND, T("GIF8"), EITHER(0x37, 0x39), ID(1503));
    const uint8_t expected[] = {0xFF, 0x0A, 0x47, 0x49, 0x46, 0x38, 0xFF, 0x0D, 0x37, 0x39, 0xFF, 0x08, 0xDF, 0x05};
    ASSERT_EQ(gif.size, sizeof expected);
    EXPECT_EQ(std::memcmp(gif.bytes, expected, sizeof expected), 0);

    // X("FF 00") becomes FF FF 00, since a literal FF must be doubled to tell it from an escape.
    // SEEKEND(-7) becomes F9 FF FF FF, and NOTRANGE16 has a one-byte count before its two words.
    constexpr Entry word = E(CLSID("{00020906-0000-0000-C000-000000000046}"), X("FF 00"), SEEKEND(-7), NOTRANGE16(1, 0x0000, 0x0006));
    const uint8_t expectedWord[] = {0xFF, 0x10, 0x06, 0x09, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00,
                                    0x00, 0x00, 0x00, 0x46, 0xFF, 0xFF, 0x00, 0xFF, 0x0F, 0xF9, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0x05, 0x01, 0x00, 0x00, 0x06, 0x00};
    ASSERT_EQ(word.size, sizeof expectedWord);
    EXPECT_EQ(std::memcmp(word.bytes, expectedWord, sizeof expectedWord), 0);
}

}  // namespace

#include "signature/table.h"

namespace {

// The driver steps through the entries by their precomputed starts; they must
// be exactly where a scan for END (FF E0) finds each next entry.
TEST(Table, EntryStartsAgreeWithTheScanForEnd) {
    const uint8_t *p = FISignatureTable;
    size_t entry = 0;
    for (;; ++p) {
        if (p[0] != kEscape || (p[1] != kEnd && p[1] != kEndTable)) continue;
        if (p[1] == kEndTable) break;
        // Counts the ENDs passed so far, which is also the zero-based index of the entry that
        // begins after this one.
        ++entry;
        // After the last END comes the end-of-table mark, not another entry, so there is no start
        // to compare. Leaving here keeps p on that END, which the size check after the loop relies
        // on.
        if (p[2] == kEscape && p[3] == kEndTable) break;
        ASSERT_LT(entry, FISignatureEntryCount);
        EXPECT_EQ(size_t(p + 2 - FISignatureTable), FISignatureEntryStarts[entry]) << "entry " << entry + 1;
        // With the loop's own step this passes both bytes of the END.
        ++p;
    }
    EXPECT_EQ(entry, FISignatureEntryCount);
    EXPECT_EQ(FISignatureEntryStarts[0], 0);
    // From the last END, two bytes of END and two of the table's mark make the 4.
    EXPECT_EQ(size_t(p + 4 - FISignatureTable), FISignatureTableSize);
}

}  // namespace
