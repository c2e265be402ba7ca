// Database checkers, end to end through the signature table: table headers
// and the two formats named .rbf.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "fi/fi_host.h"
#include "formats/registry.h"
#include "support/cases.h"
#include "support/identify.h"

using fitest::IdentifyBytes;

namespace {

constexpr uint16_t kNone = FI_UNIDENTIFIED;
constexpr uint16_t kDbase3 = fiformat::kDBASEIIIDatabase;
constexpr uint16_t kDbaseOther = fiformat::kDBASEStyleDatabaseOtherVersion;
constexpr uint16_t kNarrowFieldList = fiformat::kDatabaseWithFieldTypeListNarrowLayout;
constexpr uint16_t kNarrowFieldList0800 = fiformat::kDatabaseWithFieldTypeListNarrowLayoutVersion;
constexpr uint16_t kLinkedRbf = fiformat::kRBFDatabaseWithLinkedRecords;
constexpr uint16_t kRepeatedKey = fiformat::kDatabaseWithRepeatedRecordKey;
constexpr uint16_t kBlockRbf = fiformat::kRBFDatabaseOf512ByteBlocks;
constexpr uint16_t kWideFieldList = fiformat::kDatabaseWithFieldTypeListWideLayout;

using fitest::Bytes;
using fitest::IdCase;
using fitest::LE32;
using fitest::Text;

// A zero-filled file of `size` bytes with the given bytes placed at their offsets.
struct Patch {
    size_t offset;
    Bytes bytes;
};
// Patches go in as listed, so where two overlap the later one wins. A patch reaching past `size`
// lengthens the file, which makes `size` a minimum length.
Bytes Build(size_t size, std::initializer_list<Patch> patches) {
    Bytes b(size, 0);
    for (const Patch &p : patches) {
        if (b.size() < p.offset + p.bytes.size()) b.resize(p.offset + p.bytes.size());
        std::copy(p.bytes.begin(), p.bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(p.offset));
    }
    return b;
}

// --- descriptor header ---------------------------------------------------------

// Version, date 95-12-31, header length 65, first field of type C, terminator at 64.
Bytes Descriptor(uint8_t version, std::initializer_list<Patch> changes = {}) {
    // The length field at 8 holds 0x0041 = 65, low byte first, so the 0x0D at 64 is the last byte
    // of the header. The 66th byte lies after it.
    Bytes b = Build(66, {{0, {version, 0x5F, 0x0C, 0x1F}}, {8, {0x41, 0x00}}, {43, {'C'}}, {64, {0x0D}}});
    // Unlike Build, this copy does not grow the vector, so a change has to fit within the 66
    // bytes. It replaces the default value at its offset.
    for (const Patch &p : changes) std::copy(p.bytes.begin(), p.bytes.end(), b.begin() + long(p.offset));
    return b;
}

// The terminator may be the last byte of the header or the one before it: length 65 passes with 64
// or 63, and the row with length 48 uses 46.
TEST(DescriptorHeader, AnswersByVersionWhenTheHeaderHolds) {
    fitest::ExpectIdentified({
        {"version 03", Descriptor(0x03), kDbase3},
        {"version 83 (with memo)", Descriptor(0x83), kDbase3},
        {"another version", Descriptor(0x30), kDbaseOther},
        {"terminator one byte earlier", Descriptor(0x03, {{63, {0x0D}}, {64, {0x00}}}), kDbase3},
        {"first field of type N", Descriptor(0x03, {{43, {'N'}}}), kDbase3},
        {"month 12 day 31 are the limits", Descriptor(0x03, {{2, {12, 31}}}), kDbase3},
        {"header length 48, the least", Descriptor(0x03, {{8, {48, 0}}, {46, {0x0D}}}), kDbase3},
    });
}

// The row with length 47 has 0x0D at both 45 and 46, the two places where a terminator could
// stand, so only the length can cause the refusal. The nine-byte file holds just the low byte of
// the length field.
TEST(DescriptorHeader, RefusesImplausibleHeaders) {
    fitest::ExpectIdentified({
        {"month 13", Descriptor(0x03, {{2, {13}}}), kNone},
        {"day 32", Descriptor(0x03, {{3, {32}}}), kNone},
        {"header length 47", Descriptor(0x03, {{8, {47, 0}}, {45, {0x0D}}, {46, {0x0D}}}), kNone},
        {"first field of type E", Descriptor(0x03, {{43, {'E'}}}), kNone},
        {"no terminator", Descriptor(0x03, {{64, {0x00}}}), kNone},
        {"header length beyond the end", Descriptor(0x03, {{8, {0xFF, 0xFF}}}), kNone},
        {"file ends in the date", Bytes{0x03, 0x5F, 0x0C}, kNone},
        {"file ends in the header length", Bytes{0x03, 0x5F, 0x0C, 0x1F, 0, 0, 0, 0, 0x41}, kNone},
    });
}

// --- field type list -------------------------------------------------------------

// Two fields of types 1 and 9, with the layout byte at 57 choosing where the list is.
Bytes FieldList(uint8_t layout, uint8_t versionLow, uint8_t versionHigh, uint8_t type1 = 1, uint8_t type2 = 9) {
    // The values 8 and 9 test the two sides of this boundary. Entries are two bytes, the type and
    // then 0x55 as filler, so a reader stepping by one byte would take the filler for a type.
    size_t list = layout > 8 ? 120 : 88;
    return Build(140, {{2, {versionLow, versionHigh}}, {33, {2}}, {57, {layout}}, {62, {0x1F, 0x0F}},
                       {list, {type1, 0x55, type2, 0x55}}});
}

TEST(FieldTypeList, AnswersByLayoutAndVersion) {
    fitest::ExpectIdentified({
        {"wide layout", FieldList(9, 0x00, 0x08), kWideFieldList},
        {"wide layout, other version", FieldList(12, 0x34, 0x12), kWideFieldList},
        {"narrow layout, version 0800", FieldList(8, 0x00, 0x08), kNarrowFieldList0800},
        {"narrow layout, other version", FieldList(8, 0x00, 0x04), kNarrowFieldList},
        {"every valid type", Build(160, {{33, {13}}, {57, {3}}, {62, {0x1F, 0x0F}},
                                         {88, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 9, 0, 12, 0, 13, 0, 14, 0,
                                               15, 0, 16, 0, 16, 0}}}), kNarrowFieldList},
    });
}

TEST(FieldTypeList, RefusesBadTypesAndHeaders) {
    std::vector<IdCase> cases;
    // These are the gaps between accepted types (7, 8, 10, 11) and values outside them (0, 17,
    // 0xFF). Each is tried as the second entry of a narrow list and as the first of a wide one, so
    // a checker that looked at one position only would fail.
    for (uint8_t bad : {0, 7, 8, 10, 11, 17, 0xFF}) {
        cases.push_back({"invalid type in the list", FieldList(8, 0, 4, 1, bad), kNone});
        cases.push_back({"invalid first type", FieldList(9, 0, 4, bad, 1), kNone});
    }
    Bytes noCount = FieldList(8, 0, 4);
    noCount[33] = 0;
    cases.push_back({"no fields", noCount, kNone});
    Bytes byte32 = FieldList(8, 0, 4);
    byte32[32] = 1;
    cases.push_back({"byte 32 not 0", byte32, kNone});
    Bytes mark = FieldList(8, 0, 4);
    mark[63] = 0x0E;
    cases.push_back({"fixed mark wrong", mark, kNone});
    Bytes wrongPlace = FieldList(8, 0, 4);
    wrongPlace[57] = 9;  // now looks for the list at 120, where only zeros are
    cases.push_back({"list not where the layout puts it", wrongPlace, kNone});
    Bytes manyFields = FieldList(8, 0, 4);
    manyFields[33] = 255;  // more fields than the file holds
    cases.push_back({"list runs past the end", manyFields, kNone});
    cases.push_back({"file ends before the count", Bytes(33, 0), kNone});
    fitest::ExpectIdentified(cases);
}

// --- repeated key ------------------------------------------------------------

const Bytes kKey = Text("K3y!ab#9");

// `copyField` is the number stored at 14 and `copyAt` the place where the copy really goes, so a
// row can make them disagree. Accepted rows store 1009 and have the copy 15 further on, at 1024,
// or another 42 on, at 1066.
Bytes RepeatedKey(uint16_t copyField, size_t copyAt, size_t size = 1100) {
    return Build(size, {{0, {0x37, 0xFF}}, {14, {uint8_t(copyField), uint8_t(copyField >> 8)}}, {34, kKey},
                        {copyAt, kKey}});
}

// 1008 + 15 = 1023 is refused although the copy is there, so 1024 is the least offset. A stored
// 0xFFF0 leads to 65535, far past the 1100 bytes.
TEST(RepeatedKey, FindsTheKeyAtItsCopyOrFortyTwoBytesOn) {
    Bytes otherFirstByte = RepeatedKey(1009, 1024);
    otherFirstByte[1024] ^= 1;
    Bytes cutShort = Build(20, {{0, {0x37, 0xFF}}, {14, {0xF1, 0x03}}});
    fitest::ExpectIdentified({
        {"copy at 1024", RepeatedKey(1009, 1024), kRepeatedKey},
        {"copy at 1066", RepeatedKey(1009, 1066), kRepeatedKey},
        {"copy offset 1023 is too low", RepeatedKey(1008, 1023), kNone},
        {"copy differs in its first byte", otherFirstByte, kNone},
        {"copy elsewhere", RepeatedKey(1009, 1030), kNone},
        {"wrong magic", Build(1100, {{0, {0xFF, 0x37}}, {14, {0xF1, 0x03}}, {34, kKey}, {1024, kKey}}), kNone},
        {"copy past the end of the file", RepeatedKey(0xFFF0, 1024), kNone},
        // Neither the key nor its copy is there: nothing has been repeated.
        {"file ends before the key", cutShort, kNone},
    });
}

// --- record back link (.rbf) ---------------------------------------------------

TEST(RecordBackLink, FollowsTheChainAndItsBackReference) {
    // First record at 16, its successor at 64 refers back to 16.
    Bytes linked = Build(80, {{0, LE32(17)}, {16, LE32(65)}, {68, LE32(17)}});
    // References are stored as the offset plus one: 17 means 16 and 65 means 64. A record starts
    // with the reference to its successor, and the back reference is 4 bytes in, here at 68. The
    // 18 names offset 17, one past the first record.
    Bytes wrongBack = Build(80, {{0, LE32(17)}, {16, LE32(65)}, {68, LE32(18)}});
    // First record at 16 ends its chain; the record after its 6 data bytes, at 32, is verified.
    Bytes following = Build(64, {{0, LE32(17)}, {16, LE32(0)}, {24, {6, 0}}, {32, LE32(49)}, {52, LE32(33)}});
    // The length 6 at 24 covers the data from 26, so the next record is at 32. That record is the
    // one verified, and its successor at 48 must refer to it with 33; the 17 used here names the
    // record before it.
    Bytes followingBackToFirst =
        Build(64, {{0, LE32(17)}, {16, LE32(0)}, {24, {6, 0}}, {32, LE32(49)}, {52, LE32(17)}});
    // No reference at 0: a 4-byte block at 10 comes first, the reference follows at 14.
    Bytes leadBlock = Build(96, {{8, {4, 0}}, {14, LE32(33)}, {32, LE32(81)}, {84, LE32(33)}});
    // 0xFFFC is -4; its magnitude leads to 10 + 4 = 14, the same place as in the case above.
    Bytes negativeLead = Build(96, {{8, {0xFC, 0xFF}}, {14, LE32(33)}, {32, LE32(81)}, {84, LE32(33)}});
    // 0x8000 is -32768, whose magnitude does not fit in a signed 16-bit number. Left negative, it
    // gives 10 - 32768, which lies before the file.
    Bytes mostNegativeLead = Build(96, {{8, {0x00, 0x80}}, {14, LE32(33)}, {32, LE32(81)}, {84, LE32(33)}});
    Bytes backZero = Build(80, {{0, LE32(17)}, {16, LE32(65)}, {68, LE32(0)}});
    // The successor would be at 0xFFFFFFFE and its back field past 4 GiB. Wrapped to 32 bits that
    // is offset 2, where only zeros stand, so this case alone would not reveal a wrap.
    Bytes hugeNext = Build(80, {{0, LE32(17)}, {16, LE32(0xFFFFFFFF)}});
    // Database deviation 2: the successor's back-reference field at
    // 0xFFFFFFFD - 1 + 4 is past 4 GiB; wrapped to 32 bits it would be 0,
    // where the reference 17 to the record being verified stands.
    Bytes nextWrapsToZero = Build(80, {{0, LE32(17)}, {16, LE32(0xFFFFFFFD)}});
    // The two bytes present equal the low half of 17, so filling the missing half with zeros would
    // wrongly complete the link.
    Bytes backCutShort = Build(70, {{0, LE32(17)}, {16, LE32(65)}, {68, {17, 0}}});
    fitest::ExpectIdentified({
        {"linked pair", linked, kLinkedRbf, "data.rbf"},
        {"extension in lower case is upper-cased", linked, kLinkedRbf, "DATA.Rbf"},
        {"same bytes under another name", linked, kNone, "data.dat"},
        {"back reference to 17", wrongBack, kNone, "data.rbf"},
        {"record following an ended chain", following, kLinkedRbf, "data.rbf"},
        {"back reference to the first record instead", followingBackToFirst, kNone, "data.rbf"},
        {"reference after the lead block", leadBlock, kLinkedRbf, "data.rbf"},
        {"negative lead length taken by magnitude", negativeLead, kLinkedRbf, "data.rbf"},
        {"lead length -32768 points before the file", mostNegativeLead, kNone, "data.rbf"},
        {"back reference 0", backZero, kNone, "data.rbf"},
        {"next reference at the top of the range", hugeNext, kNone, "data.rbf"},
        {"next reference whose back field wraps to offset 0", nextWrapsToZero, kNone, "data.rbf"},
        {"back reference cut short", backCutShort, kNone, "data.rbf"},
        {"file of three bytes", Bytes{17, 0, 0}, kNone, "data.rbf"},
    });
}

// --- slot sentinel (.rbf) ------------------------------------------------------

Bytes Slotted(size_t size, size_t at) { return Build(size, {{at, {0xFF, 0xFF, 0xFF, 0x7F}}}); }

// The 1000-byte file has its sentinel at 24, like the accepted row, so its length alone is at
// fault: it is no multiple of 512. The sentinel at 492 ends at 495, still inside its block, and
// the .rbx row shows that the extension is needed too.
TEST(SlotSentinel, FindsTheSentinelAtASlotStartInWholeBlocks) {
    fitest::ExpectIdentified({
        {"slot at 24", Slotted(1024, 24), kBlockRbf, "x.rbf"},
        {"slot at 492, the last", Slotted(512, 492), kBlockRbf, "x.rbf"},
        {"offset 20 is no slot start", Slotted(1024, 20), kNone, "x.rbf"},
        {"offset 504 is past the last slot", Slotted(1024, 504), kNone, "x.rbf"},
        {"1000 bytes are not whole blocks", Slotted(1000, 24), kNone, "x.rbf"},
        {"another extension", Slotted(1024, 24), kNone, "x.rbx"},
        {"no sentinel", Build(1024, {}), kNone, "x.rbf"},
        {"empty file", Bytes{}, kNone, "x.rbf"},
    });
}

}  // namespace
