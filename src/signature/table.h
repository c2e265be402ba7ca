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
// begin by positioning the reader (REWIND or SEEK) and testing the bytes
// there one at a time; against a file whose first block is already in hand,
// such an entry fails at the first byte that fails its test, and need not be
// run. Entries that begin with CLSID or EXT fail without reading at all when
// the object is not a storage or the extension differs.
inline constexpr size_t kEntryHeadMax = 4;

enum FIHeadTest : uint8_t {
    kHeadEquals,   // byte == a
    kHeadEither,   // byte == a or byte == b
    kHeadInRange,  // a <= byte <= b
    kHeadDiffers,  // byte != a
    kHeadAny,      // any byte (SKIP)
};

struct FIHeadByte {
    uint8_t test, a, b;
};

struct FIEntryHead {
    uint32_t offset;                     // file position of the first tested byte
    uint8_t tested;                      // bytes tested from there (0: run the entry to know)
    FIHeadByte bytes[kEntryHeadMax];
    bool positionsFirst;                 // first instruction is REWIND, SEEK or SEEKEND
    bool classIdFirst;                   // first instruction is CLSID
    uint8_t extensionLength;             // first instruction is EXT with these characters
    char extension[3];
};

// One per entry, in table order.
extern const FIEntryHead *const FISignatureEntryHeads;
