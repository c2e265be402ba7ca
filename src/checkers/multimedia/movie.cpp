// A QuickTime movie, recognised by its first two atoms: each a big-endian
// 32-bit size counting the whole atom, then a four-character type, and both
// of a type that such files begin with.
#include <cstring>
#include <optional>
#include <span>

#include "checkers/checkers.h"
#include "io/primitives.h"
#include "io/window_ahead.h"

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

bool IsTopLevelType(const uint8_t *type) {
    for (const auto &known : kTopLevelTypes) {
        if (std::memcmp(type, known, kTypeLength) == 0) return true;
    }
    return false;
}

bool NextTypeIsTopLevel(FIReader *r) {
    uint8_t type[kTypeLength];
    return ReadAtomType(r, type) && IsTopLevelType(type);
}

// The first atom's size and whether its type is one a movie begins with;
// none when the data ends first. Taken from the reader's window in place
// where it holds the eight bytes, as the reads would take them.
std::optional<uint32_t> FirstAtomSize(FIReader *r, bool *topLevel) {
    std::span<const uint8_t> ahead = FIWindowAhead(r);
    if (ahead.size() >= kSizeFieldLength + kTypeLength) {
        uint32_t size = uint32_t{ahead[0]} << 24 | uint32_t{ahead[1]} << 16 | uint32_t{ahead[2]} << 8 | ahead[3];
        *topLevel = IsTopLevelType(ahead.data() + kSizeFieldLength);
        FIWindowTake(r, kSizeFieldLength + kTypeLength);
        return size;
    }
    uint32_t size = 0;
    if (FIReadBE32(r, &size) != 0) return std::nullopt;
    uint8_t type[kTypeLength];
    if (!ReadAtomType(r, type)) return std::nullopt;
    *topLevel = IsTopLevelType(type);
    return size;
}

}  // namespace

uint16_t FICheckMovieAtoms(FIReader *r) {
    if (FIReaderSeek(r, 0, IOSEEK_SET) != 0) return 0;
    bool topLevel = false;
    std::optional<uint32_t> first = FirstAtomSize(r, &topLevel);
    if (!first || !topLevel) return 0;
    uint32_t firstSize = *first;
    // One seek over the first atom, however large, to the second atom's type.
    // The sum is taken in 32 bits, as the size field is: a size of 0 lands
    // on the first type again.
    uint32_t secondType = firstSize + kSizeFieldLength;
    if (FIReaderSeek(r, secondType, IOSEEK_SET) != 0) return 0;
    return NextTypeIsTopLevel(r) ? kIdQuickTimeMovie : 0;
}
