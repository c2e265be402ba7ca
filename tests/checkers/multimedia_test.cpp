// The QuickTime movie checker, end to end through the signature table: two
// top-level atoms, and a huge first atom stepped over rather than read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fi/fi_host.h"
#include "formats/registry.h"
#include "support/cases.h"
#include "support/counting_object.h"

namespace {

constexpr uint16_t kNone = FI_UNIDENTIFIED;
constexpr uint16_t kMovie = fiformat::kQuickTimeMovie;

using fitest::BE32;
using fitest::Bytes;
using fitest::Cat;
using fitest::ExpectIdentified;
using fitest::Text;

// An atom: its size field, its four-letter type and dataBytes zero bytes.
Bytes Atom(uint32_t size, const std::string &type, size_t dataBytes = 0) {
    Bytes b = Cat({BE32(size), Text(type)});
    b.resize(8 + dataBytes, 0);
    return b;
}

TEST(MovieAtoms, NeedsTwoTopLevelAtoms) {
    ExpectIdentified({
        {"free then mdat", Cat({Atom(8, "free"), Atom(0x10000, "mdat")}), kMovie},
        {"skip then pnot", Cat({Atom(12, "skip", 4), Atom(8, "pnot")}), kMovie},
        {"moov then trak", Cat({Atom(16, "moov", 8), Atom(8, "trak")}), kNone},
        {"size 0 reads the first type again", Atom(0, "moov"), kMovie},
        {"capitals", Cat({Atom(8, "MOOV"), Atom(8, "mdat")}), kNone},
        {"ftyp first", Cat({Atom(20, "ftyp", 12), Atom(8, "moov")}), kNone},
        {"file ends after the first atom", Atom(16, "mdat", 8), kNone},
        {"second type cut short", Cat({Atom(8, "free"), Bytes{0, 0, 0, 8, 'm', 'd', 'a'}}), kNone},
        {"first type cut short", Bytes{0, 0, 0, 8, 'f', 'r'}, kNone},
        {"size that wraps", Cat({Atom(0xFFFFFFFF, "mdat"), Atom(8, "moov")}), kNone},
    });
}

TEST(MovieAtoms, StepsOverAHugeFirstAtomWithoutReadingIt) {
    constexpr uint32_t kDataSize = 8 * 1024 * 1024;
    Bytes movie = Cat({Atom(8 + kDataSize, "mdat", kDataSize), Atom(8, "moov")});
    fitest::CountingObject obj(movie, "clip.mov");
    uint16_t id = 0;
    FIIdHandle(&obj.io, &id);
    EXPECT_EQ(id, kMovie);
    EXPECT_LT(obj.bytesRead, 64u * 1024u);
}

}  // namespace
