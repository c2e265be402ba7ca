// Absolute positioning and single-byte reads shared by the document checkers,
// which look at fields at fixed offsets rather than reading a stream.
#pragma once

#include <cstdint>

#include "fi/fi.h"
#include "io/reader.h"

namespace fidoc {

inline bool SeekTo(FIReader *reader, uint32_t offset) { return FIReaderSeek(reader, offset, IOSEEK_SET) == 0; }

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

}  // namespace fidoc
