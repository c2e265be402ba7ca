// A QuickTime movie, recognised by its first two atoms: each a big-endian
// 32-bit size counting the whole atom, then a four-character type, and both
// of a type that such files begin with.
#include "checkers/checkers.h"
#include "io/primitives.h"

namespace {

constexpr uint16_t kIdQuickTimeMovie = 1705;
constexpr int kTypeLength = 4;
constexpr uint32_t kSizeFieldLength = 4;

constexpr char kTopLevelTypes[][kTypeLength + 1] = {"free", "skip", "mdat", "pnot", "moov"};

// Takes the next four bytes as an atom type; false when the data ends first.
bool ReadAtomType(FIReader *r, uint8_t (&type)[kTypeLength]) {
    for (uint8_t &c : type) {
        uint16_t b = FIGetByte(r);
        if (b == kEndOfData) return false;
        c = static_cast<uint8_t>(b);
    }
    return true;
}

bool IsTopLevelType(const uint8_t (&type)[kTypeLength]) {
    for (const auto &known : kTopLevelTypes) {
        bool same = true;
        for (int i = 0; i < kTypeLength; ++i) same = same && type[i] == static_cast<uint8_t>(known[i]);
        if (same) return true;
    }
    return false;
}

bool NextTypeIsTopLevel(FIReader *r) {
    uint8_t type[kTypeLength];
    return ReadAtomType(r, type) && IsTopLevelType(type);
}

}  // namespace

uint16_t FICheckMovieAtoms(FIReader *r) {
    if (FIReaderSeek(r, 0, IOSEEK_SET) != 0) return 0;
    uint32_t firstSize = 0;
    if (FIReadBE32(r, &firstSize) != 0) return 0;
    if (!NextTypeIsTopLevel(r)) return 0;
    // One seek over the first atom, however large, to the second atom's type.
    // The sum is taken in 32 bits, as the size field is: a size of 0 lands
    // on the first type again.
    uint32_t secondType = firstSize + kSizeFieldLength;
    if (FIReaderSeek(r, secondType, IOSEEK_SET) != 0) return 0;
    return NextTypeIsTopLevel(r) ? kIdQuickTimeMovie : 0;
}
