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

constexpr bool FIHeadBytePasses(const FIHeadByte &t, uint8_t c) {
    switch (t.test) {
        case kHeadEquals: return c == t.a;
        case kHeadEither: return c == t.a || c == t.b;
        case kHeadInRange: return c >= t.a && c <= t.b;
        case kHeadDiffers: return c != t.a;
        default: return true;
    }
}

// How an entry with tests puts the reader where they start: the reader's
// moves its program makes before the first test.
enum FIHeadLead : uint8_t {
    kLeadNone,          // no tests
    kLeadSeek,          // SEEK offset
    kLeadRewind,        // REWIND; the tests start at 0, or at offset after skipped bytes they count
    kLeadRewindSeek,    // REWIND, SEEK offset
    kLeadRewindSkip,    // REWIND, SKIP offset: the bytes before offset are read
};

struct FIEntryHead {
    uint32_t offset;                     // file position of the first tested byte
    uint8_t tested;                      // bytes tested from there (0: run the entry to know)
    uint8_t lead;                        // FIHeadLead: how the reader gets there
    FIHeadByte bytes[kEntryHeadMax];
    bool positionsFirst;                 // first instruction is REWIND, SEEK or SEEKEND
    bool classIdFirst;                   // first instruction is CLSID
    uint8_t extensionLength;             // first instruction is EXT with these characters
    char extension[3];
    uint16_t checkerAlone;               // the entry is CHECK and nothing else: its ID; else 0
    uint8_t checkerStart;                // and where that checker starts reading (fisig::ReaderStart)
};

// Where running the entry would have left the reader when it fails on its
// leading byte tests against the file's first bytes: just after the first
// byte that fails. 0 when the entry must be run: its tests pass, or the
// bytes in hand are too few to tell.
constexpr uint32_t FIHeadFailingPosition(const FIEntryHead &entry, const uint8_t *bytes, uint32_t length) {
    for (uint32_t i = 0; i < entry.tested; ++i) {
        uint32_t at = entry.offset + i;
        if (at < entry.offset || at >= length) return 0;
        if (!FIHeadBytePasses(entry.bytes[i], bytes[at])) return at + 1;
    }
    return 0;
}

// One per entry, in table order.
extern const FIEntryHead *const FISignatureEntryHeads;

// For each entry that is a CHECK alone, its checker; null for the others.
struct FIReader;
using FICheckerFunction = uint16_t (*)(FIReader *);
extern const FICheckerFunction *const FISignatureCheckersAlone;

// The entries a file can still match once its first byte is known, as a bit
// set per value of that byte (bit i of word i / 64: entry i, in table order):
// an entry whose first tested byte is the file's byte 0 and fails it is left
// out. offsetZero marks the entries that such a test can leave out at all.
inline constexpr size_t kSignatureEntryWords = 6;

// every holds each entry of the table and no more, for a file with no first
// byte; it is built from the entry count with the rest.
//
// The same sets say which entries the host's facts leave in: those that
// begin with CLSID need a storage, those that begin with EXT need the name's
// extension to begin with their first character. Either kind that fails
// there leaves the reader untouched.
template <size_t Words>
struct FIFirstByteIndexOf {
    uint64_t candidates[256][Words];
    uint64_t offsetZero[Words];
    uint64_t every[Words];
    uint64_t classIdFirst[Words];
    uint64_t extensionFirst[Words];
    uint64_t extensionStartingWith[256][Words];
};
using FIFirstByteIndex = FIFirstByteIndexOf<kSignatureEntryWords>;

extern const FIFirstByteIndex *const FISignatureFirstByteIndex;

// The entries whose first tested byte is not the file's byte 0 and must
// equal a value (most of them, at places up to 64 KiB), as groups of those
// that test the same place for the same value and fall in the same word of
// an entry set: once the head is read, the driver leaves out the entries of
// each group whose byte differs, as the first-byte index leaves out those
// whose byte 0 fails.
struct FILaterFirstTest {
    uint16_t offset;
    uint8_t value;
    uint8_t word;    // of the entry set
    uint64_t bits;   // the group's entries in that word
};
extern const FILaterFirstTest *const FISignatureLaterFirstTests;
extern const size_t FISignatureLaterFirstTestCount;

// The entries that a file's head (its first `length` bytes, at least one)
// leaves in, as a set like the first-byte index's: those of the first
// byte's set less those whose later first tested byte is held and differs.
void FIEntriesTheHeadLeavesIn(const uint8_t *bytes, uint32_t length, uint64_t leftIn[kSignatureEntryWords]);

// Where an entry the head left out leaves the reader, had it run: just
// after its first tested byte, which failed.
constexpr uint32_t FIPositionAfterLeftOut(const FIEntryHead &entry) { return entry.offset + 1; }
