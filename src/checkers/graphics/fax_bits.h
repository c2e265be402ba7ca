// Bit-level helpers of the raw fax checker: turning a least-significant-first
// bit stream into a most-significant-first one, and searching it for a
// pattern at any bit alignment.
#pragma once

#include <cstdint>
#include <span>

// A position in a block: a byte and a bit within it, bit 0 being the most
// significant one.
struct FIBitCursor {
    uint16_t byte;
    uint8_t bit;
};

inline constexpr uint16_t kBitReversalTableSize = 256;

void FIBuildBitReversalTable(uint8_t table[kBitReversalTableSize]);
void FITranslateBytes(std::span<uint8_t> block, const uint8_t table[kBitReversalTableSize]);

// Searches the block forward from the cursor for 32 bits that, ANDed with
// mask, equal pattern; bits past the block read as 0. On success the cursor
// moves `skipBits` past the start of the match and the result is true.
bool FIFindBitPattern(FIBitCursor *cursor, std::span<const uint8_t> block, uint32_t mask, uint32_t pattern,
                      uint16_t skipBits);

// Whether the blank-line opening occurs twice in the block (bit-reversing
// its bytes in place).
bool FIHasTwoFaxLines(std::span<uint8_t> block);
