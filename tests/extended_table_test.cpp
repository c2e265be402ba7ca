// The extended table against the classic one: no strong signature may take
// a file that the classic table claims by its own signature. Each entry's
// leading byte tests are read back from the assembled byte code into a set
// of allowed values per file offset; two entries can meet the same file
// only if at every offset both test, some byte passes both.
#include <gtest/gtest.h>

#include <bitset>
#include <map>
#include <string>
#include <vector>

#include "signature/bytecode.h"
#include "signature/extended_table.h"
#include "signature/table.h"

namespace {

using namespace fisig;

using Allowed = std::bitset<256>;

struct Constraints {
    std::map<uint32_t, Allowed> at;  // file offset -> bytes that pass
    bool storage = false;            // tests a class ID: only structured storages
    uint16_t answer = 0;             // the ID an ID instruction gives; 0 for CHECK
    uint16_t checker = 0;
};

Allowed One(uint8_t b) { return Allowed().set(b); }
Allowed Between(uint8_t lo, uint8_t hi) {
    Allowed a;
    for (unsigned c = lo; c <= hi; ++c) a.set(c);
    return a;
}

void Narrow(Constraints &c, uint32_t pos, const Allowed &allowed) {
    auto [it, fresh] = c.at.emplace(pos, allowed);
    if (!fresh) it->second &= allowed;
}

// What the program requires of the file's bytes before it answers. Reads
// that follow SEEKEND (offsets from the end) or an entry that does not
// position first (it reads wherever the previous entry left the reader)
// are not bound to a known offset and are left out, which can only make
// two entries look more alike.
Constraints ConstraintsOf(const uint8_t *pc) {
    Constraints c;
    bool known = false;
    uint32_t pos = 0;
    auto read = [&](const Allowed &allowed) {
        if (known) Narrow(c, pos, allowed);
        ++pos;
    };
    for (;;) {
        if (*pc != kEscape) {
            read(One(*pc));
            ++pc;
            continue;
        }
        const uint8_t *op = pc + 2;
        switch (pc[1]) {
            case kEscape: read(One(kEscape)); break;
            case kSeek: pos = OperandLe32(op); known = true; break;
            case kRewind: pos = 0; known = true; break;
            case kSeekEnd: known = false; break;
            case kNot: read(~One(op[0])); break;
            case kRange: for (unsigned i = 0; i < op[0]; ++i) read(Between(op[1], op[2])); break;
            case kNotRange16: for (unsigned i = 0; i < 2u * op[0]; ++i) read(Allowed().set()); break;
            case kSkip: pos += op[0]; break;
            case kEither: read(One(op[0]) | One(op[1])); break;
            case kClsid: c.storage = true; break;
            case kId: c.answer = OperandLe16(op); return c;
            case kCheck: c.checker = OperandLe16(op); return c;
            case kEnd: case kEndTable: return c;
            default: break;
        }
        pc += EscapeLength(pc);
    }
}

bool CanMeet(const Constraints &a, const Constraints &b) {
    for (const auto &[pos, allowed] : a.at) {
        auto other = b.at.find(pos);
        if (other != b.at.end() && (allowed & other->second).none()) return false;
    }
    return true;
}

bool TestsByteZero(const Constraints &c) { return c.at.count(0) != 0; }

constexpr uint32_t kMacBinaryTypeAt = 65;

// Entries that find a file behind a 128-byte MacBinary header test its zero
// first byte and the type and creator codes at 65. The header's own layout
// says more: byte 1 is the length of the file name (1 to 63), byte 2 the
// name's first character (never 0). A file that breaks those is no
// MacBinary file, so the comparison holds the entry to them too.
void AddMacBinaryHeader(Constraints &c) {
    if (c.at.size() < 2 || !c.at.count(0) || c.at[0] != One(0) || !c.at.count(kMacBinaryTypeAt)) return;
    for (const auto &[pos, allowed] : c.at)
        if (pos != 0 && pos < kMacBinaryTypeAt) return;
    Narrow(c, 1, Between(1, 63));
    Narrow(c, 2, ~One(0));
}

// Classic entries that decide by an extension and confirm it with a byte
// or two, named with why a strong signature may still claim their files.
struct ExtensionLed {
    size_t entry;  // 1-based
    const char *why;
};
constexpr ExtensionLed kExtensionLed[] = {
    {172, "WBMP: the .wbm extension and two zero bytes; an ISO media file named .wbm is still ISO media"},
};

bool ExtensionLedEntry(size_t entry) {
    for (const ExtensionLed &e : kExtensionLed)
        if (e.entry == entry) return true;
    return false;
}

std::vector<Constraints> ClassicEntries() {
    std::vector<Constraints> entries;
    for (size_t i = 0; i < FISignatureEntryCount; ++i) {
        entries.push_back(ConstraintsOf(FISignatureTable + FISignatureEntryStarts[i]));
        AddMacBinaryHeader(entries.back());
    }
    return entries;
}

std::vector<Constraints> StrongEntries() {
    std::vector<Constraints> entries;
    for (size_t i = 0; i < FIExtendedEntryCount; ++i)
        entries.push_back(ConstraintsOf(FIExtendedTable + FIExtendedEntryStarts[i]));
    return entries;
}

TEST(ExtendedTable, ReadingBackConstraintsWorksOnKnownEntries) {
    // Classic entry 133: REWIND "GIF8" EITHER(37, 39) ID(1503).
    Constraints gif = ClassicEntries()[132];
    ASSERT_EQ(gif.answer, 1503);
    ASSERT_EQ(gif.at.size(), 5u);
    EXPECT_TRUE(gif.at[0].test('G'));
    EXPECT_EQ(gif.at[4].count(), 2u);
    // Entry 1 is a class ID test; entry 67 a checker alone.
    EXPECT_TRUE(ClassicEntries()[0].storage);
    EXPECT_TRUE(ClassicEntries()[66].at.empty());
    EXPECT_EQ(ClassicEntries()[66].checker, 1007);
    // A file of GIF bytes can meet the GIF entry, not the PNG one.
    Constraints png = ClassicEntries()[191];
    ASSERT_EQ(png.answer, 1574);
    EXPECT_TRUE(CanMeet(gif, gif));
    EXPECT_FALSE(CanMeet(gif, png));
}

TEST(ExtendedTable, MacBinaryEntriesAreHeldToTheirHeader) {
    Constraints slides = ClassicEntries()[43];  // entry 44: REWIND 00 SEEK(65) "SLD3PPT3" ID(1567)
    ASSERT_EQ(slides.answer, 1567);
    EXPECT_EQ(slides.at[1], Between(1, 63));
    Constraints gif = ClassicEntries()[132];
    EXPECT_EQ(gif.at.count(2) ? gif.at[2] : Allowed(), One('F')) << "other entries are left as they are";
}

// A classic entry that tests the file's first byte and can meet a strong
// signature run before the walk would let the strong signature take a file
// that the classic table claims by its own signature, unless both give the
// same answer. (Strong signatures that do not test byte 0 run after the
// walk, and only where no signature decided, so they need no such proof.)
TEST(ExtendedTable, NoStrongSignatureMeetsAClassicSignatureThatTestsTheFirstByte) {
    std::vector<Constraints> classic = ClassicEntries();
    std::vector<Constraints> strong = StrongEntries();
    size_t early = 0;
    for (size_t s = 0; s < strong.size(); ++s) {
        ASSERT_FALSE(strong[s].at.empty()) << "strong entry " << s + 1 << " tests bytes";
        if (!TestsByteZero(strong[s])) continue;
        ++early;
        for (size_t c = 0; c < classic.size(); ++c) {
            if (classic[c].storage || !TestsByteZero(classic[c]) || ExtensionLedEntry(c + 1)) continue;
            if (classic[c].answer != 0 && classic[c].answer == strong[s].answer) continue;
            EXPECT_FALSE(CanMeet(classic[c], strong[s]))
                << "strong entry " << s + 1 << " (rule " << FIExtendedEntryRules[s] << ") can meet classic entry "
                << c + 1;
        }
    }
    EXPECT_GT(early, strong.size() / 2);
}

bool ShareAnOffset(const Constraints &a, const Constraints &b) {
    for (const auto &entry : a.at)
        if (b.at.count(entry.first)) return true;
    return false;
}

// Classic entries that test only later places (offset 640, 65, 92...) and
// a strong signature that tests some of the same places must disagree
// there. Where they share no place, nothing in the bytes can tell; the run
// over every classic fixture (extended_preserves_classic_test.cpp) stands
// for those.
TEST(ExtendedTable, StrongSignaturesDisagreeWithLaterClassicTestsAtEveryPlaceBothRead) {
    std::vector<Constraints> classic = ClassicEntries();
    std::vector<Constraints> strong = StrongEntries();
    for (size_t s = 0; s < strong.size(); ++s) {
        if (!TestsByteZero(strong[s])) continue;
        for (size_t c = 0; c < classic.size(); ++c) {
            if (classic[c].storage || TestsByteZero(classic[c]) || !ShareAnOffset(classic[c], strong[s])) continue;
            EXPECT_FALSE(CanMeet(classic[c], strong[s])) << "strong entry " << s + 1 << ", classic entry " << c + 1;
        }
    }
}

// Strong signatures that test byte 0 cannot meet each other either, except
// where the table's order settles it on purpose (a more particular line
// before a general one of the same family).
TEST(ExtendedTable, StrongSignaturesOnlyOverlapWithinTheirFamilyInOrder) {
    std::vector<Constraints> strong = StrongEntries();
    for (size_t a = 0; a < strong.size(); ++a) {
        for (size_t b = a + 1; b < strong.size(); ++b) {
            if (CanMeet(strong[a], strong[b]) && TestsByteZero(strong[a]) && TestsByteZero(strong[b])) {
                EXPECT_TRUE(FIExtendedEntryRules[a] == 8 && FIExtendedEntryRules[b] == 7)
                    << "entries " << a + 1 << " and " << b + 1;
            }
        }
    }
}

// Class-ID entries answer only structured storages, whose files begin with
// the compound-file signature; no strong signature accepts that.
TEST(ExtendedTable, NoStrongSignatureAcceptsACompoundFile) {
    Constraints compound;
    const uint8_t kCompound[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (uint32_t i = 0; i < sizeof kCompound; ++i) compound.at[i] = One(kCompound[i]);
    for (const Constraints &s : StrongEntries()) {
        if (TestsByteZero(s)) {
            EXPECT_FALSE(CanMeet(compound, s));
        }
    }
}

}  // namespace
