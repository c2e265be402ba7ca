// Fields at a fixed place in the file, for checkers that follow offsets the
// file itself gives (a header pointer, a table of program headers).
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "io/reader.h"
#include "io/window_ahead.h"

// Fills out with the bytes at offset; false when the file is shorter or the
// seek is refused. Leaves the reader just after the bytes read.
inline bool FIReadAt(FIReader *reader, uint32_t offset, std::span<uint8_t> out) {
    if (FIReaderSeek(reader, offset, IOSEEK_SET) != 0) return false;
    // Bytes the window holds are copied at once, as FIGetByte would hand them over.
    if (std::span<const uint8_t> ahead = FIWindowAhead(reader); out.size() <= ahead.size()) {
        std::copy_n(ahead.data(), out.size(), out.data());
        FIWindowTake(reader, out.size());
        return true;
    }
    for (uint8_t &b : out) {
        uint16_t c = FIGetByte(reader);
        if (c == kEndOfData) return false;
        b = uint8_t(c);
    }
    return true;
}

// The same for a field of a few bytes at a place far from what was read
// before (an offset a trailer gives, a probe deep into a long file): where
// neither the window nor the head holds it, the host is asked for those
// bytes alone rather than for a window's worth around them, which would
// bring a block of the file in for a handful of bytes. At most
// kFewBytesAtMost bytes.
inline constexpr size_t kFewBytesAtMost = 8;
bool FIReadFewAt(FIReader *reader, uint32_t offset, std::span<uint8_t> out);

// Up to out.size() bytes at offset, for a span a checker looks at whole
// (two fields some thousands of bytes apart, and what lies between): where
// neither the window nor the head holds them, the host is asked for those
// bytes alone, so that it reads no more of the file than the span. The
// reader is left at offset plus the count read, its window not filled
// there. Returns the count; 0 where the host cannot be brought there or
// fails. Fewer than asked: the file ends there.
size_t FIReadSpanAt(FIReader *reader, uint32_t offset, std::span<uint8_t> out);

// Fixed-width fields of either byte order from a block already read.
constexpr uint16_t FILoad16(std::span<const uint8_t> b, size_t at, bool bigEndian) {
    return bigEndian ? uint16_t(b[at] << 8 | b[at + 1]) : uint16_t(b[at + 1] << 8 | b[at]);
}
constexpr uint32_t FILoad32(std::span<const uint8_t> b, size_t at, bool bigEndian) {
    uint32_t hi = FILoad16(b, bigEndian ? at : at + 2, bigEndian);
    uint32_t lo = FILoad16(b, bigEndian ? at + 2 : at, bigEndian);
    return hi << 16 | lo;
}
constexpr uint64_t FILoad64(std::span<const uint8_t> b, size_t at, bool bigEndian) {
    uint64_t hi = FILoad32(b, bigEndian ? at : at + 4, bigEndian);
    uint64_t lo = FILoad32(b, bigEndian ? at + 4 : at, bigEndian);
    return hi << 32 | lo;
}
