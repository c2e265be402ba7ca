// Headerless Group 3 fax: a T.4 one-dimensional bit stream stored with the
// bits of each byte least significant first. A blank coding line opens with
// EOL (000000000001), the white make-up code for 1728 pels (010011011) and
// the first three bits (001) of what follows; two of those in the first block
// of the file identify it.
#include "checkers/graphics/fax_bits.h"

#include "checkers/checkers.h"
#include "io/byte_scan.h"
#include "io/first_block.h"
#include "io/head_cache.h"
#include "io/wide_lanes.h"

#include <bit>
#include <cstring>
#include <span>

namespace {

constexpr uint16_t kFaxBitStream = 1505;
constexpr uint16_t kFaxBlockSize = 2048;

// EOL, make-up 1728 and "001", most significant bit first, in the top 24 bits
// of a 32-bit window; the low byte is don't-care.
constexpr uint32_t kLineStartMask = 0xFFFFFF00u;
constexpr uint32_t kLineStartPattern = 0x0014D900u;

constexpr size_t kWindowBytes = 4;

constexpr uint8_t ReverseBits(uint8_t v) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        r = static_cast<uint8_t>((r << 1) | (v & 1));
        v = static_cast<uint8_t>(v >> 1);
    }
    return r;
}

// The first four bytes of the data, big-endian, with bytes past its end as 0.
uint32_t LoadWindow(std::span<const uint8_t> data) {
    uint32_t window = 0;
    for (size_t i = 0; i < kWindowBytes; ++i) {
        uint32_t b = i < data.size() ? data[i] : 0;
        window = (window << 8) | b;
    }
    return window;
}

// Where the pattern can start. A match at bit k of byte i puts the pattern's
// bits 8-k to 15-k in byte i + 1, so that byte can take only eight values;
// testing it first leaves the full window test for a handful of places in a
// block of ordinary data. The answer is the same as stepping bit by bit:
// the pattern cannot overlap itself, so "found twice by two searches" is
// "occurs twice anywhere".
constexpr int kBitsPerByte = 8;

constexpr uint8_t SecondByteAt(int bit) { return uint8_t(kLineStartPattern >> (16 + bit)); }

struct SecondBytes {
    bool possible[kBitReversalTableSize] = {};
};

constexpr SecondBytes PossibleSecondBytes() {
    SecondBytes s;
    for (int bit = 0; bit < kBitsPerByte; ++bit) s.possible[SecondByteAt(bit)] = true;
    return s;
}

constexpr SecondBytes kSecondBytes = PossibleSecondBytes();
static_assert((kLineStartMask & 0xFFFF0000u) == 0xFFFF0000u, "the pattern's first two bytes are all tested");

// Line starts beginning in byte i, at any bit: 0, 1 or (for an overlap-free
// pattern, at most) 1 per byte.
int LineStartsInByte(std::span<const uint8_t> block, size_t i) {
    uint8_t second = i + 1 < block.size() ? block[i + 1] : 0;
    if (!kSecondBytes.possible[second]) return 0;
    uint32_t window = LoadWindow(block.subspan(i));
    for (int bit = 0; bit < kBitsPerByte; ++bit)
        if (((window << bit) & kLineStartMask) == kLineStartPattern) return 1;
    return 0;
}

}  // namespace

void FIBuildBitReversalTable(uint8_t table[kBitReversalTableSize]) {
    for (uint16_t v = 0; v < kBitReversalTableSize; ++v) table[v] = ReverseBits(static_cast<uint8_t>(v));
}

void FITranslateBytes(std::span<uint8_t> block, const uint8_t table[kBitReversalTableSize]) {
    for (uint8_t &b : block) b = table[b];
}

bool FIFindBitPattern(FIBitCursor *cursor, std::span<const uint8_t> block, uint32_t mask, uint32_t pattern,
                      uint16_t skipBits) {
    if (block.size() <= cursor->byte) return false;
    size_t remaining = block.size() - cursor->byte;  // data bytes from the cursor's byte on
    uint32_t window = LoadWindow(block.subspan(cursor->byte)) << cursor->bit;
    while ((window & mask) != pattern) {
        window <<= 1;
        if (++cursor->bit < 8) continue;
        // The window has moved on by a whole byte: feed it the byte that now
        // ends it, if the data reaches that far.
        ++cursor->byte;
        cursor->bit = 0;
        if (remaining > kWindowBytes) window |= block[cursor->byte + kWindowBytes - 1];
        if (--remaining == 0) return false;
    }
    uint32_t bits = uint32_t{cursor->bit} + skipBits;
    cursor->byte = static_cast<uint16_t>(cursor->byte + bits / 8);
    cursor->bit = static_cast<uint8_t>(bits % 8);
    return true;
}

bool FIHasTwoFaxLines(std::span<uint8_t> block) {
    uint8_t table[kBitReversalTableSize];
    FIBuildBitReversalTable(table);
    FITranslateBytes(block, table);

    int found = 0;
    for (size_t i = 0; i < block.size() && found < 2; ++i) found += LineStartsInByte(block, i);
    return found >= 2;
}

namespace {

struct ReversalTable {
    uint8_t of[kBitReversalTableSize] = {};
};

constexpr ReversalTable BuildReversal() {
    ReversalTable t;
    for (unsigned v = 0; v < kBitReversalTableSize; ++v) t.of[v] = ReverseBits(uint8_t(v));
    return t;
}

constexpr ReversalTable kReversal = BuildReversal();

// A line start beginning in stored byte i, tested on the four bytes from i
// reversed on the fly once the stored second byte allows one.
int LineStartAtStored(std::span<const uint8_t> block, size_t i) {
    const size_t count = block.size();
    if (i + 1 < count && !kSecondBytes.possible[kReversal.of[block[i + 1]]]) return 0;
    uint8_t window[kWindowBytes];
    for (size_t k = 0; k < kWindowBytes; ++k) window[k] = i + k < count ? kReversal.of[block[i + k]] : 0;
    return LineStartsInByte(std::span<const uint8_t>(window, i + kWindowBytes <= count ? kWindowBytes : count - i), 0);
}

// The pattern's 24 bits in the order the file stores them: bit j of the
// number is the j-th bit of the stream, which runs through the bytes in
// order and through each from its least significant bit.
constexpr int kPatternBits = 24;
constexpr int kWindowTopBit = 31;  // where the pattern's first bit sits in the window

constexpr uint32_t StreamOrderPattern() {
    uint32_t r = 0;
    for (int j = 0; j < kPatternBits; ++j) r |= ((kLineStartPattern >> (kWindowTopBit - j)) & 1u) << j;
    return r;
}

constexpr uint32_t kStreamPattern = StreamOrderPattern();

// A line start at bit k of stored byte i puts the pattern's stream bits
// 8 - k to 23 - k in bytes i + 1 and i + 2: as a little-endian pair of
// stored bytes, one of these eight values.
constexpr uint16_t StoredPairAt(int bit) { return uint16_t(kStreamPattern >> (kBitsPerByte - bit)); }

constexpr bool PairsAreTheSecondAndThirdBytes() {
    for (int bit = 0; bit < kBitsPerByte; ++bit) {
        uint16_t pair = StoredPairAt(bit);
        if (ReverseBits(uint8_t(pair)) != SecondByteAt(bit)) return false;
        if (ReverseBits(uint8_t(pair >> kBitsPerByte)) != uint8_t((kLineStartPattern >> bit) >> kBitsPerByte)) return false;
    }
    return true;
}
static_assert(PairsAreTheSecondAndThirdBytes(), "each pair is a line start's second and third byte as stored");

constexpr bool NoPairEndsInZero() {
    for (int bit = 0; bit < kBitsPerByte; ++bit)
        if (StoredPairAt(bit) >> kBitsPerByte == 0) return false;
    return true;
}
static_assert(NoPairEndsInZero(), "a line start ends inside the data");

// The same test in a few steps that lanes can take. The pattern opens with
// eleven zeros, so every such pair is the pattern's run after its zeros
// (kRun) times a power of two, 2^3 for bit 0 up to 2^10 for bit 7. kRun is
// odd, so multiplying by its inverse (mod 2^16) takes exactly those pairs
// to exactly those powers of two.
constexpr int kLeadingZeros = std::countr_zero(kStreamPattern);
constexpr uint16_t kRun = uint16_t(kStreamPattern >> kLeadingZeros);
static_assert(kRun % 2 == 1, "the run after the zeros starts with a one");

constexpr uint16_t InverseOf(uint16_t odd) {
    uint16_t inverse = odd;  // right in its low three bits; each step doubles that
    for (int i = 0; i < 4; ++i) inverse = uint16_t(uint32_t{inverse} * uint16_t(2u - uint32_t{odd} * inverse));
    return inverse;
}

constexpr uint16_t kRunInverse = InverseOf(kRun);
static_assert(uint16_t(uint32_t{kRun} * kRunInverse) == 1, "the inverse of the run");

constexpr uint16_t kLowestPower = uint16_t(1u << (kLeadingZeros - kBitsPerByte));  // bit 0
constexpr uint16_t kHighestPower = uint16_t(1u << (kLeadingZeros - 1));            // bit 7
constexpr uint16_t kAboveHighest = uint16_t(~(kHighestPower - 1));

// 0 when the pair, times the inverse, is a power of two from the lowest to
// the highest: a power of two (or 0) clears m & (m - 1), and one from
// kLowestPower to kHighestPower + kLowestPower - 1 clears the other part.
constexpr uint16_t PairMiss(uint16_t pair) {
    uint16_t m = uint16_t(uint32_t{pair} * kRunInverse);
    return uint16_t((m & uint16_t(m - 1)) | (uint16_t(m - kLowestPower) & kAboveHighest));
}

constexpr bool PairTestPasses(uint16_t pair) { return PairMiss(pair) == 0; }

// The pair test is exact when it passes the eight line-start pairs, which
// differ from each other, and eight pairs in all. The count is taken a
// quarter of the pairs at a time, each within one compiler's budget of steps.
constexpr bool PassesEveryLineStart() {
    for (int bit = 0; bit < kBitsPerByte; ++bit) {
        if (!PairTestPasses(StoredPairAt(bit))) return false;
        for (int other = 0; other < bit; ++other)
            if (StoredPairAt(other) == StoredPairAt(bit)) return false;
    }
    return true;
}
constexpr uint32_t PassingPairs(uint32_t from, uint32_t to) {
    uint32_t n = 0;
    for (uint32_t pair = from; pair < to; ++pair) n += PairTestPasses(uint16_t(pair)) ? 1 : 0;
    return n;
}
constexpr uint32_t kQuarter = 0x4000;
constexpr uint32_t kPassingPairs = PassingPairs(0, kQuarter);
constexpr uint32_t kPassingPairs2 = PassingPairs(kQuarter, 2 * kQuarter);
constexpr uint32_t kPassingPairs3 = PassingPairs(2 * kQuarter, 3 * kQuarter);
constexpr uint32_t kPassingPairs4 = PassingPairs(3 * kQuarter, 4 * kQuarter);
static_assert(PassesEveryLineStart() && kPassingPairs + kPassingPairs2 + kPassingPairs3 + kPassingPairs4 == kBitsPerByte,
              "the pair test passes the eight pairs and nothing else");

uint16_t StoredPairOf(const uint8_t *block, uint32_t i) { return uint16_t(block[i + 1] | (block[i + 2] << 8)); }

#if FI_SCAN_IN_LANES
typedef uint16_t PairLanes __attribute__((vector_size(16)));

// The little-endian pairs of the sixteen bytes at p: (p[0], p[1]), (p[2], p[3]), ...
PairLanes LoadPairs(const uint8_t *p) {
    PairLanes pairs;
    std::memcpy(&pairs, p, sizeof pairs);
    if constexpr (std::endian::native == std::endian::big) pairs = (pairs << 8) | (pairs >> 8);
    return pairs;
}

PairLanes PairTestLanes(PairLanes pairs) {
    PairLanes m = pairs * kRunInverse;
    PairLanes miss = (m & (m - 1)) | ((m - kLowestPower) & kAboveHighest);
    return (PairLanes)(miss == 0);
}
#endif

// The first place from i on (at most `end`) where a line start can begin:
// its stored second and third bytes form one of the eight pairs. Sixteen
// places at a time, as the pairs from bytes i + 1 and from i + 2; the test
// of each place found is the full one.
[[gnu::always_inline]] inline uint32_t NextPossibleStart(const uint8_t *block, uint32_t i, uint32_t end) {
#if FI_SCAN_IN_LANES
    using namespace fiscan;
    // Thirty-two places a turn while none can start a line.
    for (; i + 2 * kLanes <= end; i += 2 * kLanes) {
        PairLanes even = PairTestLanes(LoadPairs(block + i + 1)) | PairTestLanes(LoadPairs(block + i + kLanes + 1));
        PairLanes odd = PairTestLanes(LoadPairs(block + i + 2)) | PairTestLanes(LoadPairs(block + i + kLanes + 2));
        if (AnyLane((Lanes)(even | odd))) break;  // one of these places: found below
    }
    for (; i + kLanes <= end; i += kLanes) {
        PairLanes even = PairTestLanes(LoadPairs(block + i + 1));
        PairLanes odd = PairTestLanes(LoadPairs(block + i + 2));
        if (AnyLane((Lanes)(even | odd))) break;
    }
#endif
    for (; i < end; ++i)
        if (PairTestPasses(StoredPairOf(block, i))) return i;
    return end;
}

#if FI_SCAN_IN_WIDE_LANES
// The same search in 32-byte lanes, 64 places a turn, then 32, then the
// last 32 places.
namespace wide {

using fiscan::wide::kLanes;
typedef uint16_t PairLanes __attribute__((vector_size(32)));

// The little-endian pairs of the 32 bytes at p (x86 is little-endian).
FI_WIDE_LANES PairLanes LoadPairs(const uint8_t *p) {
    PairLanes pairs;
    std::memcpy(&pairs, p, sizeof pairs);
    return pairs;
}

FI_WIDE_LANES PairLanes PairTestLanes(PairLanes pairs) {
    PairLanes m = pairs * kRunInverse;
    PairLanes miss = (m & (m - 1)) | ((m - kLowestPower) & kAboveHighest);
    return (PairLanes)(miss == 0);
}

// The 32 places from i whose pairs pass, bit k for place i + k. Lane k of
// the pairs from i + 1 is place i + 2k's pair, lane k of those from i + 2
// place i + 2k + 1's; each lane sets two bits of the mask, of which the
// even one is kept from the first and the odd one from the second.
constexpr uint32_t kEvenBits = 0x55555555u;

FI_WIDE_LANES uint32_t PassingPlaces(PairLanes fromNext, PairLanes fromAfter) {
    using fiscan::wide::LaneBits;
    using fiscan::wide::Lanes;
    return (LaneBits((Lanes)fromNext) & kEvenBits) | (LaneBits((Lanes)fromAfter) & ~kEvenBits);
}

// The 32 places from i whose pairs pass.
FI_WIDE_LANES uint32_t PlacesFrom(const uint8_t *block, uint32_t i) {
    return PassingPlaces(PairTestLanes(LoadPairs(block + i + 1)), PairTestLanes(LoadPairs(block + i + 2)));
}

FI_WIDE_LANES uint32_t NextPossibleStart(const uint8_t *block, uint32_t i, uint32_t end) {
    for (; i + 2 * kLanes <= end; i += 2 * kLanes) {
        PairLanes even = PairTestLanes(LoadPairs(block + i + 1));
        PairLanes odd = PairTestLanes(LoadPairs(block + i + 2));
        PairLanes nextEven = PairTestLanes(LoadPairs(block + i + kLanes + 1));
        PairLanes nextOdd = PairTestLanes(LoadPairs(block + i + kLanes + 2));
        if (!fiscan::wide::AnyLane((fiscan::wide::Lanes)(even | nextEven | odd | nextOdd))) continue;
        uint64_t places = PassingPlaces(even, odd) | uint64_t{PassingPlaces(nextEven, nextOdd)} << kLanes;
        return i + uint32_t(std::countr_zero(places));
    }
    if (i + kLanes <= end) {
        if (uint32_t places = PlacesFrom(block, i); places != 0) return i + uint32_t(std::countr_zero(places));
        i += uint32_t(kLanes);
    }
    if (i >= end) return end;
    if (end < kLanes) return ::NextPossibleStart(block, i, end);  // fewer than 32 places in all
    // The last places as the end of a turn of 32 that reaches back over
    // places already searched, those left out.
    const uint32_t base = end - uint32_t(kLanes);
    uint32_t places = PlacesFrom(block, base) >> (i - base);
    return places != 0 ? i + uint32_t(std::countr_zero(places)) : end;
}

}  // namespace wide
#endif

// NextPossibleStart in the widest lanes this processor has.
uint32_t NextPossibleStartHere(const uint8_t *block, uint32_t i, uint32_t end) {
#if FI_SCAN_IN_WIDE_LANES
    if (fiscan::UseWideLanes()) return wide::NextPossibleStart(block, i, end);
#endif
    return NextPossibleStart(block, i, end);
}

// FIHasTwoFaxLines without reversing the block first: the search jumps from
// one place whose second and third bytes can belong to a line start to the
// next, and tests only those in full.
bool HasTwoLinesStored(std::span<const uint8_t> block) {
    if (block.size() < 3) return false;
    const uint32_t end = uint32_t(block.size() - 2);  // places 0 .. end - 1 have a third byte in the data
    int found = 0;
    for (uint32_t i = 0; found < 2; ++i) {
        i = NextPossibleStartHere(block.data(), i, end);
        if (i >= end) break;
        found += LineStartAtStored(block, i);
    }
    return found >= 2;
}

// Whether a line start at some bit can lie wholly in bytes of plain text:
// for each starting bit and each of the first three bytes, some stored value
// whose bits agree with the pattern's must be plain. None can, so a block of
// plain text holds no line start.
constexpr bool LineStartCanBePlain() {
    for (int bit = 0; bit < kBitsPerByte; ++bit) {
        bool allCanBePlain = true;
        for (int j = 0; j < 3; ++j) {
            uint32_t shift = 24 - 8 * uint32_t(j);
            uint8_t need = uint8_t((kLineStartPattern >> bit) >> shift);
            uint8_t care = uint8_t((kLineStartMask >> bit) >> shift);
            bool somePlain = false;
            for (unsigned stored = 0; stored < kBitReversalTableSize; ++stored)
                somePlain = somePlain ||
                            ((ReverseBits(uint8_t(stored)) & care) == need && FIIsPlainTextByte(uint8_t(stored)));
            allCanBePlain = allCanBePlain && somePlain;
        }
        if (allCanBePlain) return true;
    }
    return false;
}
static_assert(!LineStartCanBePlain(), "every line start holds a byte that is not plain text");

}  // namespace

uint16_t FICheckFaxBitStream(FIReader *reader) {
    uint16_t count = 0;
    const uint8_t *block = FIRawFirstBlock(reader, kFaxBlockSize, &count);
    if (block == nullptr) return 0;
    if (count > kFaxBlockSize) return 0;
    // After the read, so that the host stands where the read leaves it.
    if (FIHeadAllPlain(reader, kFaxBlockSize)) return 0;
    return count != 0 && HasTwoLinesStored({block, count}) ? kFaxBitStream : 0;
}
