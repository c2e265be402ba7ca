// Quick answers about the head of the file under identification, for the
// checkers that scan the first few kilobytes for particular byte values:
// when none of them is there, the scan could not have found anything.
// Each is "not known" (false) outside an identification or when the host
// fails; the checker then scans as it always does.
#pragma once

#include <cstdint>

#include "io/byte_scan.h"
#include "io/head_cache.h"
#include "io/reader.h"

// The first count bytes (the whole file when it is shorter) hold none of the needles.
template <size_t N>
constexpr bool FINoneIsPlain(const uint8_t (&needles)[N]) {
    for (uint8_t b : needles)
        if (FIIsPlainTextByte(b)) return false;
    return true;
}

template <size_t N>
bool FIHeadLacksAll(FIReader *r, uint32_t count, const uint8_t (&needles)[N]) {
    // Plain text holds none of them: known from one pass for all who ask.
    if (FINoneIsPlain(needles) && FIHeadAllPlain(r, count)) return true;
    uint32_t length = 0;
    const uint8_t *head = FIHeadCacheView(r, count, &length);
    return head != nullptr && !FIContainsAnyOf(head, length, needles);
}

// The first count bytes (the whole file when it is shorter) are all below floor.
inline bool FIHeadLacksBytesFrom(FIReader *r, uint32_t count, uint8_t floor) {
    constexpr uint8_t kFirstNotPlain = 0x80;
    if (floor >= kFirstNotPlain && FIHeadAllPlain(r, count)) return true;
    uint32_t length = 0;
    const uint8_t *head = FIHeadCacheView(r, count, &length);
    return head != nullptr && !FIContainsByteAtLeast(head, length, floor);
}
