// Whole-block byte searches, sixteen bytes at a time. Several checkers can
// only ever answer when certain byte values occur in the block they scan;
// these searches let them say "none here" for an ordinary file in a few
// hundred cycles instead of walking it byte by byte (byte by byte, though,
// under FI_PORTABLE).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The lanes are GCC's and Clang's generic vectors, which every target
// lowers (to its vector instructions where it has them, to plain
// instructions where not). FI_PORTABLE, or another compiler, gets plain
// loops with the same answers.
#if defined(__GNUC__) && !defined(FI_PORTABLE)
#define FI_SCAN_IN_LANES 1
#else
#define FI_SCAN_IN_LANES 0
#endif

#if FI_SCAN_IN_LANES
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fiscan {

typedef uint8_t Lanes __attribute__((vector_size(16)));
typedef int8_t SignedLanes __attribute__((vector_size(16)));
inline constexpr size_t kLanes = sizeof(Lanes);

// Every lane v; the compiler broadcasts a scalar operand of a vector operation.
inline Lanes Splat(uint8_t v) { return Lanes{} + v; }

// The lanes here are comparison results: each is all zeros or all ones.
// SSE2 gathers their top bits in one instruction; elsewhere the two halves
// are read as numbers.
#if defined(__SSE2__)
inline uint32_t LaneBits(Lanes l) { return uint32_t(_mm_movemask_epi8(__m128i(l))); }

inline bool AnyLane(Lanes l) { return LaneBits(l) != 0; }

inline bool AllLanes(Lanes l) { return LaneBits(l) == 0xFFFF; }
#else
inline bool AnyLane(Lanes l) {
    uint64_t halves[2];
    std::memcpy(halves, &l, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

inline bool AllLanes(Lanes l) {
    uint64_t halves[2];
    std::memcpy(halves, &l, sizeof halves);
    return (halves[0] & halves[1]) == ~uint64_t{0};
}
#endif

// Index of the first lane that is not zero, in a half read off memory: the
// lowest byte of the number on a little-endian machine, the highest on a
// big-endian one. 8 when none is.
inline size_t FirstLaneOfHalf(uint64_t half) {
    if constexpr (std::endian::native == std::endian::little) return size_t(std::countr_zero(half)) / 8;
    else return size_t(std::countl_zero(half)) / 8;
}

// Index of the first lane that is not zero; kLanes when none is.
#if defined(__SSE2__)
inline size_t FirstLane(Lanes l) {
    uint32_t bits = LaneBits(l);
    return bits == 0 ? kLanes : size_t(std::countr_zero(bits));
}
#else
inline size_t FirstLane(Lanes l) {
    static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
                  "lanes are read off memory in one byte order");
    uint64_t halves[2];
    std::memcpy(halves, &l, sizeof halves);
    if (halves[0] != 0) return FirstLaneOfHalf(halves[0]);
    if (halves[1] != 0) return 8 + FirstLaneOfHalf(halves[1]);
    return kLanes;
}
#endif

}  // namespace fiscan
#endif

namespace fiscan {

// Index of the first of the n bytes at p whose being one of the needles is
// `member`; n when there is none.
template <bool member, size_t N>
size_t FindByNeedles(const uint8_t *p, size_t n, const uint8_t (&needles)[N]) {
    size_t i = 0;
#if FI_SCAN_IN_LANES
    for (; i + kLanes <= n; i += kLanes) {
        Lanes block;
        std::memcpy(&block, p + i, kLanes);
        Lanes hit = Splat(0);
        for (size_t k = 0; k < N; ++k) hit |= (Lanes)(block == needles[k]);
        size_t lane = FirstLane(member ? hit : ~hit);
        if (lane != kLanes) return i + lane;
    }
#endif
    for (; i < n; ++i) {
        bool hit = false;
        for (size_t k = 0; k < N; ++k) hit |= p[i] == needles[k];
        if (hit == member) return i;
    }
    return n;
}

}  // namespace fiscan

// Index of the first of the n bytes at p that equals one of the needles; n when none does.
template <size_t N>
size_t FIFindAnyOf(const uint8_t *p, size_t n, const uint8_t (&needles)[N]) {
    return fiscan::FindByNeedles<true>(p, n, needles);
}

// Index of the first of the n bytes at p that equals none of the needles; n when all do.
template <size_t N>
size_t FIFindNoneOf(const uint8_t *p, size_t n, const uint8_t (&needles)[N]) {
    return fiscan::FindByNeedles<false>(p, n, needles);
}

// True when one of the n bytes at p equals one of the needles.
template <size_t N>
bool FIContainsAnyOf(const uint8_t *p, size_t n, const uint8_t (&needles)[N]) {
    return FIFindAnyOf(p, n, needles) != n;
}

// True when one of the n bytes at p is floor or above.
inline bool FIContainsByteAtLeast(const uint8_t *p, size_t n, uint8_t floor) {
    size_t i = 0;
    if (floor == 0) return n != 0;
#if FI_SCAN_IN_LANES
    using namespace fiscan;
    const Lanes below = Splat(uint8_t(floor - 1));
    for (; i + kLanes <= n; i += kLanes) {
        Lanes block;
        std::memcpy(&block, p + i, kLanes);
        if (AnyLane((Lanes)(block > below))) return true;
    }
#endif
    for (; i < n; ++i)
        if (p[i] >= floor) return true;
    return false;
}
