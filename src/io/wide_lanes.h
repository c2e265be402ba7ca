// The 32-byte lanes of the wide scans (cpu_features.h): GCC's and Clang's
// generic vectors, in functions compiled for AVX2, which alone may use them.
// The narrow lanes of byte_scan.h, twice as wide; nothing here is compiled
// for other targets.
#pragma once

#include "io/cpu_features.h"

#if FI_SCAN_IN_WIDE_LANES
#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fiscan::wide {

typedef uint8_t Lanes __attribute__((vector_size(32)));
typedef int8_t SignedLanes __attribute__((vector_size(32)));
inline constexpr size_t kLanes = sizeof(Lanes);

FI_WIDE_LANES inline Lanes Splat(uint8_t v) { return Lanes{} + v; }

FI_WIDE_LANES inline Lanes LoadLanes(const uint8_t *p) {
    Lanes block;
    std::memcpy(&block, p, kLanes);
    return block;
}

// The lanes here are comparison results: each is all zeros or all ones.
FI_WIDE_LANES inline uint32_t LaneBits(Lanes l) { return uint32_t(_mm256_movemask_epi8(__m256i(l))); }

FI_WIDE_LANES inline bool AnyLane(Lanes l) { return LaneBits(l) != 0; }

FI_WIDE_LANES inline bool AllLanes(Lanes l) { return LaneBits(l) == ~uint32_t{0}; }

// Index of the first lane that is not zero; kLanes when none is.
FI_WIDE_LANES inline size_t FirstLane(Lanes l) {
    uint32_t bits = LaneBits(l);
    return bits == 0 ? kLanes : size_t(std::countr_zero(bits));
}

}  // namespace fiscan::wide
#endif
