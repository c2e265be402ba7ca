// Small reads shared by the media checkers: a few bytes at a fixed place of
// the file into the caller's buffer, and the fields made of them. Each read
// is bounded by the buffer it fills; nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "io/reader.h"

// Fills out with the bytes from offset on; the count read, fewer than
// out.size() where the data ends, 0 when the reader cannot be sought there.
inline size_t FIReadBytesAt(FIReader *r, uint32_t offset, std::span<uint8_t> out) {
    if (FIReaderSeek(r, offset, IOSEEK_SET) != 0) return 0;
    size_t got = 0;
    for (uint8_t &b : out) {
        uint16_t c = FIGetByte(r);
        if (c == kEndOfData) break;
        b = static_cast<uint8_t>(c);
        ++got;
    }
    return got;
}

// The next out.size() bytes from where the reader stands; false when the data ends first.
inline bool FIReadBytes(FIReader *r, std::span<uint8_t> out) {
    for (uint8_t &b : out) {
        uint16_t c = FIGetByte(r);
        if (c == kEndOfData) return false;
        b = static_cast<uint8_t>(c);
    }
    return true;
}

// Whether bytes begins with the characters of text (bytes may be longer).
inline bool FIStartsWith(std::span<const uint8_t> bytes, std::string_view text) {
    if (bytes.size() < text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (bytes[i] != static_cast<uint8_t>(text[i])) return false;
    return true;
}

inline uint32_t FIBigEndian32(std::span<const uint8_t, 4> b) {
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

// A four-character code of printable ASCII, as box types and brands are.
inline bool FIPrintableCode(std::span<const uint8_t, 4> code) {
    constexpr uint8_t kFirstPrintable = 0x20, kLastPrintable = 0x7E;
    for (uint8_t c : code)
        if (c < kFirstPrintable || c > kLastPrintable) return false;
    return true;
}
