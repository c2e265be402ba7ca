// The first byte outside a range of byte values, sixteen bytes at a time
// (byte by byte under FI_PORTABLE): where a line of printable characters
// ends, for the checkers that walk such lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "io/byte_scan.h"

// Index of the first of the n bytes at p below low or above high; n when
// all of them lie in [low, high].
inline size_t FIFindOutsideRange(const uint8_t *p, size_t n, uint8_t low, uint8_t high) {
    const auto width = static_cast<uint8_t>(high - low);  // in range: byte - low is at most width, unsigned
    size_t i = 0;
#if FI_SCAN_IN_LANES
    using namespace fiscan;
    for (; i + kLanes <= n; i += kLanes) {
        Lanes block;
        std::memcpy(&block, p + i, kLanes);
        size_t lane = FirstLane((Lanes)((Lanes)(block - low) > width));
        if (lane != kLanes) return i + lane;
    }
#endif
    for (; i < n; ++i)
        if (static_cast<uint8_t>(p[i] - low) > width) return i;
    return n;
}
