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
