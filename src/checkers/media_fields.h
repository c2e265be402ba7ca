// Small helpers shared by the media checkers (with io/read_at.h for reads at
// a fixed place): the next few bytes into the caller's buffer, and tests on
// the bytes read. Each read is bounded by the buffer it fills; nothing here
// allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "io/reader.h"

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

// A four-character code of printable ASCII, as box types and brands are.
inline bool FIPrintableCode(std::span<const uint8_t, 4> code) {
    constexpr uint8_t kFirstPrintable = 0x20, kLastPrintable = 0x7E;
    for (uint8_t c : code)
        if (c < kFirstPrintable || c > kLastPrintable) return false;
    return true;
}
