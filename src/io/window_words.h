// Words read as FIReadLE16, FIReadBE16, FIReadLE32 and FIReadBE32 read
// them (and bytes skipped as FISkipBytes skips them), taken from the
// reader's window in place where it holds all their bytes: a compare and a
// few loads in place of a call and a read per byte.
// A word that runs past the window (a refill, the end of the data) is left
// to the reads themselves, so the reader ends where they leave it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "io/primitives.h"
#include "io/reader.h"
#include "io/window_ahead.h"

namespace fiio {

// The next count bytes of the window, taken; null when it holds fewer.
inline const uint8_t *TakeInWindow(FIReader *r, size_t count) {
    std::span<const uint8_t> ahead = FIWindowAhead(r);
    if (ahead.size() < count) return nullptr;
    FIWindowTake(r, count);
    return r->cursor - count;
}

inline int32_t ReadLE16(FIReader *r) {
    const uint8_t *p = TakeInWindow(r, 2);
    return p != nullptr ? int32_t{p[0]} | int32_t{p[1]} << 8 : FIReadLE16(r);
}

inline int32_t ReadBE16(FIReader *r) {
    const uint8_t *p = TakeInWindow(r, 2);
    return p != nullptr ? int32_t{p[0]} << 8 | int32_t{p[1]} : FIReadBE16(r);
}

inline int32_t ReadLE32(FIReader *r, uint32_t *value) {
    const uint8_t *p = TakeInWindow(r, 4);
    if (p == nullptr) return FIReadLE32(r, value);
    *value = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    return 0;
}

inline int32_t ReadBE32(FIReader *r, uint32_t *value) {
    const uint8_t *p = TakeInWindow(r, 4);
    if (p == nullptr) return FIReadBE32(r, value);
    *value = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
    return 0;
}

// FISkipBytes: count bytes passed over, at once where the window holds them.
inline int32_t Skip(FIReader *r, uint16_t count) {
    if (TakeInWindow(r, count) != nullptr) return 0;
    return FISkipBytes(r, count);
}

}  // namespace fiio
