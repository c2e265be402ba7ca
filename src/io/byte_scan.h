// Whole-block byte searches, sixteen bytes at a time. Several checkers can
// only ever answer when certain byte values occur in the block they scan;
// these searches let them say "none here" for an ordinary file in a few
// hundred cycles instead of walking it byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "lane order is read off memory");

namespace fiscan {

typedef uint8_t Lanes __attribute__((vector_size(16)));
typedef int8_t SignedLanes __attribute__((vector_size(16)));
inline constexpr size_t kLanes = sizeof(Lanes);

// Every lane v; the compiler broadcasts a scalar operand of a vector operation.
inline Lanes Splat(uint8_t v) { return Lanes{} + v; }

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

// Index of the first lane that is not zero; kLanes when none is.
inline size_t FirstLane(Lanes l) {
    uint64_t halves[2];
    std::memcpy(halves, &l, sizeof halves);
    if (halves[0] != 0) return size_t(__builtin_ctzll(halves[0])) / 8;  // lanes are little-endian in memory
    if (halves[1] != 0) return 8 + size_t(__builtin_ctzll(halves[1])) / 8;
    return kLanes;
}

}  // namespace fiscan

// Index of the first of the n bytes at p that equals one of the needles; n when none does.
template <size_t N>
size_t FIFindAnyOf(const uint8_t *p, size_t n, const uint8_t (&needles)[N]) {
    using namespace fiscan;
    size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        Lanes block;
        std::memcpy(&block, p + i, kLanes);
        Lanes hit = Splat(0);
        for (size_t k = 0; k < N; ++k) hit |= (Lanes)(block == needles[k]);
        size_t lane = FirstLane(hit);
        if (lane != kLanes) return i + lane;
    }
    for (; i < n; ++i)
        for (size_t k = 0; k < N; ++k)
            if (p[i] == needles[k]) return i;
    return n;
}

// True when one of the n bytes at p equals one of the needles.
template <size_t N>
bool FIContainsAnyOf(const uint8_t *p, size_t n, const uint8_t (&needles)[N]) {
    return FIFindAnyOf(p, n, needles) != n;
}

// True when one of the n bytes at p is floor or above.
inline bool FIContainsByteAtLeast(const uint8_t *p, size_t n, uint8_t floor) {
    using namespace fiscan;
    const Lanes below = Splat(uint8_t(floor - 1));
    size_t i = 0;
    if (floor == 0) return n != 0;
    for (; i + kLanes <= n; i += kLanes) {
        Lanes block;
        std::memcpy(&block, p + i, kLanes);
        if (AnyLane((Lanes)(block > below))) return true;
    }
    for (; i < n; ++i)
        if (p[i] >= floor) return true;
    return false;
}
