// Searches for bytes of a few small classes at once. A class is a value
// with some of its bits left free: 0x0B and 0x2B, say, differ only in bit 5,
// and one test of (b | 0x20) == 0x2B finds both. Covering two or four
// needles with one test halves or quarters the work per block of a search
// like FIFindAnyOf (byte_scan.h), which scanners of long blocks feel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "io/byte_scan.h"
#include "io/wide_lanes.h"

// The bytes b with (b | freeBits) == (value | freeBits).
struct FIByteClass {
    uint8_t value;
    uint8_t freeBits;
};

constexpr bool FIInByteClass(uint8_t b, FIByteClass c) {
    return uint8_t(b | c.freeBits) == uint8_t(c.value | c.freeBits);
}

template <size_t N>
constexpr bool FIInAnyByteClass(uint8_t b, const FIByteClass (&classes)[N]) {
    for (const FIByteClass &c : classes)
        if (FIInByteClass(b, c)) return true;
    return false;
}

#if FI_SCAN_IN_LANES
namespace fiscan {

template <size_t N>
inline Lanes InAnyClass(Lanes block, const FIByteClass (&classes)[N]) {
    Lanes hit = Splat(0);
    for (const FIByteClass &c : classes) {
        if (c.freeBits == 0) {
            hit |= (Lanes)(block == c.value);
        } else {
            hit |= (Lanes)((block | c.freeBits) == uint8_t(c.value | c.freeBits));
        }
    }
    return hit;
}

inline Lanes LoadLanes(const uint8_t *p) {
    Lanes block;
    std::memcpy(&block, p, kLanes);
    return block;
}

// Lanes from `first` on, as a mask.
inline Lanes LanesFrom(size_t first) {
    constexpr Lanes kIndex = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    static_assert(sizeof kIndex == kLanes, "one index per lane");
    return (Lanes)(kIndex >= Splat(uint8_t(first)));
}

}  // namespace fiscan
#endif

// Index of the first of the n bytes at p that lies in one of the classes; n
// when none does, in sixteen-byte lanes (byte by byte under FI_PORTABLE).
// The classes are a constant array, so that each test is built once, from
// constants, and the search is built into each caller, as short searches
// are common.
template <const auto &classes>
[[gnu::always_inline]] inline size_t FIFindInByteClassesNarrow(const uint8_t *p, size_t n) {
    size_t i = 0;
#if FI_SCAN_IN_LANES
    using namespace fiscan;
    // Two blocks a turn while neither holds one.
    for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
        Lanes a = InAnyClass(LoadLanes(p + i), classes);
        Lanes b = InAnyClass(LoadLanes(p + i + kLanes), classes);
        if (!AnyLane(a | b)) continue;
        size_t lane = FirstLane(a);
        return lane != kLanes ? i + lane : i + kLanes + FirstLane(b);
    }
    if (i + kLanes <= n) {
        size_t lane = FirstLane(InAnyClass(LoadLanes(p + i), classes));
        if (lane != kLanes) return i + lane;
        i += kLanes;
    }
    // The last bytes as the end of a block that reaches back over bytes
    // already searched, those lanes left out.
    if (i < n && n >= kLanes) {
        size_t base = n - kLanes;
        size_t lane = FirstLane(InAnyClass(LoadLanes(p + base), classes) & LanesFrom(i - base));
        return lane != kLanes ? base + lane : n;
    }
#endif
    for (; i < n; ++i)
        if (FIInAnyByteClass(p[i], classes)) return i;
    return n;
}

// A block of FIByteClassBits: as many bytes as the bits of the mask.
inline constexpr size_t kClassBitsBlock = 64;

// The bytes of the n at p (at most a block) that lie in one of the classes,
// as bits (byte i, bit i), found one after another by the search.
template <const auto &classes>
[[gnu::always_inline]] inline uint64_t FIByteClassBitsByFinding(const uint8_t *p, size_t n) {
    uint64_t bits = 0;
    for (size_t i = FIFindInByteClassesNarrow<classes>(p, n); i < n;
         i += 1 + FIFindInByteClassesNarrow<classes>(p + i + 1, n - i - 1))
        bits |= uint64_t{1} << i;
    return bits;
}

// The bytes of the block at p that lie in one of the classes, as bits: with
// SSE2, four sixteen-byte tests gathered by their top bits; elsewhere found
// one after another.
template <const auto &classes>
[[gnu::always_inline]] inline uint64_t FIByteClassBitsNarrow(const uint8_t *p) {
#if FI_SCAN_IN_LANES && defined(__SSE2__)
    using namespace fiscan;
    static_assert(kClassBitsBlock == 4 * kLanes, "four sixteen-byte tests a block");
    uint64_t bits = 0;
    for (size_t k = 0; k < kClassBitsBlock / kLanes; ++k)
        bits |= uint64_t(LaneBits(InAnyClass(LoadLanes(p + k * kLanes), classes))) << (k * kLanes);
    return bits;
#else
    return FIByteClassBitsByFinding<classes>(p, kClassBitsBlock);
#endif
}

#if FI_SCAN_IN_WIDE_LANES
namespace fiscan::wide {

inline constexpr uint8_t kLowBits = 0x0F;

template <size_t N>
FI_WIDE_LANES inline Lanes InAnyClass(Lanes block, const FIByteClass (&classes)[N]) {
    Lanes hit = Splat(0);
    for (const FIByteClass &c : classes) {
        if (c.freeBits == 0) {
            hit |= (Lanes)(block == c.value);
        } else {
            hit |= (Lanes)((block | c.freeBits) == uint8_t(c.value | c.freeBits));
        }
    }
    return hit;
}

// Index of the first lane that is not zero from lane `first` on; kLanes when none is.
FI_WIDE_LANES inline size_t FirstLaneFrom(Lanes l, size_t first) {
    uint32_t bits = LaneBits(l) >> first;
    return bits == 0 ? kLanes : first + size_t(std::countr_zero(bits));
}

// FIFindInByteClassesNarrow in 32-byte lanes; fewer than 32 bytes go to it.
template <const auto &classes>
FI_WIDE_LANES size_t FindInByteClasses(const uint8_t *p, size_t n) {
    if (n < kLanes) return FIFindInByteClassesNarrow<classes>(p, n);
    size_t i = 0;
    for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
        Lanes a = InAnyClass(LoadLanes(p + i), classes);
        Lanes b = InAnyClass(LoadLanes(p + i + kLanes), classes);
        if (!AnyLane(a | b)) continue;
        size_t lane = FirstLane(a);
        return lane != kLanes ? i + lane : i + kLanes + FirstLane(b);
    }
    if (i + kLanes <= n) {
        size_t lane = FirstLane(InAnyClass(LoadLanes(p + i), classes));
        if (lane != kLanes) return i + lane;
        i += kLanes;
    }
    if (i == n) return n;
    // The last bytes as the end of a block that reaches back over bytes
    // already searched, those lanes left out.
    size_t base = n - kLanes;
    size_t lane = FirstLaneFrom(InAnyClass(LoadLanes(p + base), classes), i - base);
    return lane != kLanes ? base + lane : n;
}

// Whether every class is a single byte and no two share their low four
// bits: then those bits name the one member a byte can be.
template <size_t N>
constexpr bool MembersByLowBits(const FIByteClass (&classes)[N]) {
    unsigned seen = 0;
    for (const FIByteClass &c : classes) {
        const unsigned bit = 1u << (c.value & kLowBits);
        if (c.freeBits != 0 || (seen & bit) != 0) return false;
        seen |= bit;
    }
    return true;
}

// The member each value of the low four bits names; where none does, a
// byte whose low bits differ, which no byte with those bits can equal.
template <size_t N>
constexpr std::array<uint8_t, kLanes> MemberTable(const FIByteClass (&classes)[N]) {
    std::array<uint8_t, kLanes> table{};
    for (size_t lo = 0; lo <= kLowBits; ++lo) {
        table[lo] = uint8_t(lo ^ 1);
        for (const FIByteClass &c : classes)
            if ((c.value & kLowBits) == lo) table[lo] = c.value;
        table[lo + kLanes / 2] = table[lo];  // the shuffle looks up each half in its own
    }
    return table;
}

// InAnyClass for classes that MembersByLowBits: each byte against the
// member its low bits name, looked up in one shuffle.
template <const auto &classes>
FI_WIDE_LANES inline Lanes InClassesByLowBits(Lanes block) {
    static constexpr std::array<uint8_t, kLanes> kTable = MemberTable(classes);
    const Lanes named = (Lanes)_mm256_shuffle_epi8(__m256i(LoadLanes(kTable.data())), __m256i(block & kLowBits));
    return (Lanes)(block == named);
}

// The test of InClassesByLowBits where the classes allow, else InAnyClass.
template <const auto &classes>
FI_WIDE_LANES inline Lanes InClasses(Lanes block) {
    if constexpr (MembersByLowBits(classes)) return InClassesByLowBits<classes>(block);
    else return InAnyClass(block, classes);
}

// FIByteClassBitsNarrow in two 32-byte tests.
template <const auto &classes>
FI_WIDE_LANES inline uint64_t ByteClassBits(const uint8_t *p) {
    static_assert(kClassBitsBlock == 2 * kLanes, "two 32-byte tests a block");
    const uint64_t low = LaneBits(InClasses<classes>(LoadLanes(p)));
    const uint64_t high = LaneBits(InClasses<classes>(LoadLanes(p + kLanes)));
    return low | high << kLanes;
}

}  // namespace fiscan::wide
#endif

// FIByteClassBitsNarrow in the widest lanes this processor has.
template <const auto &classes>
uint64_t FIByteClassBits(const uint8_t *p) {
#if FI_SCAN_IN_WIDE_LANES
    if (fiscan::UseWideLanes()) return fiscan::wide::ByteClassBits<classes>(p);
#endif
    return FIByteClassBitsNarrow<classes>(p);
}

// FIFindInByteClassesNarrow in the widest lanes this processor has.
template <const auto &classes>
size_t FIFindInByteClasses(const uint8_t *p, size_t n) {
#if FI_SCAN_IN_WIDE_LANES
    if (fiscan::UseWideLanes()) return fiscan::wide::FindInByteClasses<classes>(p, n);
#endif
    return FIFindInByteClassesNarrow<classes>(p, n);
}
