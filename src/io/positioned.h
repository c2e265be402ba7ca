// Absolute positioning and single-byte reads for the checkers that look at
// fields at fixed offsets rather than reading a stream.
#pragma once

#include <cstdint>

#include "fi/fi.h"
#include "io/reader.h"

namespace fiio {

inline constexpr int64_t kLastSeekableOffset = 0xFFFFFFFF;

// Moves to `offset` from the start of the file; false when the offset lies
// outside what a reader position can hold (worked out in 64 bits, so that a
// field near the top of the range cannot wrap round to the start) or the
// host refuses.
inline bool SeekTo(FIReader *reader, int64_t offset) {
    if (offset < 0 || offset > kLastSeekableOffset) return false;
    return FIReaderSeek(reader, static_cast<uint32_t>(offset), IOSEEK_SET) == 0;
}

// Moves by a signed distance from the current position; false when the
// target would fall before the start of the file or the host refuses.
inline bool SeekBy(FIReader *reader, int32_t distance) {
    return FIReaderSeek(reader, static_cast<uint32_t>(distance), IOSEEK_CUR) == 0;
}

// The byte at `offset`, or kEndOfData when the seek fails or the file is shorter.
inline uint16_t ByteAt(FIReader *reader, uint32_t offset) {
    return SeekTo(reader, offset) ? FIGetByte(reader) : kEndOfData;
}

// True when the next bytes of the reader are exactly `expected`.
template <size_t N>
bool NextBytesAre(FIReader *reader, const uint8_t (&expected)[N]) {
    for (uint8_t want : expected) {
        if (FIGetByte(reader) != want) return false;
    }
    return true;
}

}  // namespace fiio
