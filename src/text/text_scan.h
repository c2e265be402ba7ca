// The text heuristic's counts over the first bytes of a file held in memory.
#pragma once

#include <cstdint>
#include <span>

struct FITextCounts {
    uint16_t crlf = 0, crcrlf = 0, cr = 0, lf = 0;
    uint16_t spaces = 0, at = 0, low = 0, high = 0;
    uint16_t stop = 0;
    uint32_t readTo = 0;  // bytes a character-by-character reader would have taken
};

// Counts the first n - 1 characters of bytes (what lies past its end reads
// as end of data, 0xFFFF); n is at most 4096. A CR looks two characters
// ahead, so up to n + 1 bytes are looked at. endEndsScan: n is only the scan
// limit, not the file's size, so the end of the data ends the scan and is
// not counted.
FITextCounts FICountText(std::span<const uint8_t> bytes, uint32_t n, bool endEndsScan = false);

// The same scan's readTo when every character it examines is known to be
// plain text (tab, LF, CR and 0x20 to 0x7F): such a scan stops at no
// character and meets no high one, and only a CR near its end reads past
// it. Valid when n > 1, the bytes held before character n - 1 are all
// plain, and either they reach it or endEndsScan.
uint32_t FIPlainTextReadTo(std::span<const uint8_t> bytes, uint32_t n, bool endEndsScan = false);

