// The bytes a reader delivers next without a refill, for checkers that
// read a line or two byte by byte: they may walk these in place and then
// take them all at once, which leaves the reader exactly as the same number
// of FIGetByte calls would. What needs a byte past them (a refill, the end
// of the data) is left to the byte-by-byte reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "io/reader.h"

// The unread bytes of the reader's window; empty when none is left.
inline std::span<const uint8_t> FIWindowAhead(const FIReader *reader) {
    if (reader->bytesLeft <= 0) return {};
    return {reader->cursor, static_cast<size_t>(reader->bytesLeft)};
}

// Takes count of the bytes FIWindowAhead showed (count is at most their number).
inline void FIWindowTake(FIReader *reader, size_t count) {
    reader->cursor += count;
    reader->bytesLeft = static_cast<int16_t>(reader->bytesLeft - static_cast<int16_t>(count));
}
