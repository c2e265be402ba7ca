// The ordered table of signature programs that the driver walks.
#pragma once

#include <cstddef>
#include <cstdint>

// Each entry is a program followed by END (FF E0); ENDTABLE (FF E1) follows the last.
extern const uint8_t *const FISignatureTable;
extern const size_t FISignatureTableSize;
extern const size_t FISignatureEntryCount;
// Offset of each entry's first byte in FISignatureTable, in table order.
extern const uint16_t *const FISignatureEntryStarts;

// What the driver can decide about an entry before running it. Most entries
// begin REWIND followed by literal bytes; against a file whose first bytes
// are already known, such an entry fails at its first differing literal.
inline constexpr size_t kEntryHeadMax = 4;

struct FIEntryHead {
    uint8_t literals;              // leading literals after REWIND (0: the entry begins otherwise)
    uint8_t bytes[kEntryHeadMax];  // their values
    bool positionsFirst;           // first instruction is REWIND, SEEK or SEEKEND
};

// One per entry, in table order.
extern const FIEntryHead *const FISignatureEntryHeads;
