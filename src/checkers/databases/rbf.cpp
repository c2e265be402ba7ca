// Two formats share the RBF extension; the signature table hands a file of
// that name to each of these in turn. One is a chain of records linked
// forward and back, the other a file of whole 512-byte blocks whose first
// block holds a sentinel slot.
#include "checkers/checkers.h"
#include "io/positioned.h"
#include "io/primitives.h"

namespace {

constexpr uint16_t kIdLinkedRecords = 1210;
constexpr uint16_t kIdSlotFile = 1213;

// --- record back link --------------------------------------------------------
//
// A reference is a file offset plus 1, 0 meaning none. A record: reference to
// the next record, reference to the previous one, a 16-bit data length, data.

constexpr uint32_t kFirstReferenceOffset = 0;
constexpr uint32_t kLeadBlockLengthOffset = 8;
constexpr uint32_t kLeadBlockStart = 10;
constexpr int64_t kPreviousReferenceField = 4;
constexpr int64_t kLengthField = 8;
constexpr int64_t kRecordHeaderSize = 10;

// Offsets are worked out in 64 bits, and SeekTo refuses those beyond a
// position, so that a reference near the top of the range cannot wrap round
// to the start of the file.
using fiio::SeekTo;

// A reference cut short by end of data can link nothing, so it fails here.
bool ReadReference(FIReader *r, int64_t *reference) {
    uint32_t value = 0;
    if (FIReadLE32(r, &value) != 0) return false;
    *reference = value;
    return true;
}

// Lengths are stored signed and taken by magnitude; -32768 has none in 16
// bits and stays negative.
bool ReadLength(FIReader *r, int64_t *length) {
    int32_t word = FIReadLE16(r);
    if (word < 0) return false;
    int16_t value = static_cast<int16_t>(static_cast<uint16_t>(word));
    if (value < 0) value = static_cast<int16_t>(-value);
    *length = value;
    return true;
}

bool ReadReferenceAt(FIReader *r, int64_t offset, int64_t *reference) {
    return SeekTo(r, offset) && ReadReference(r, reference);
}

// The reference to the first record: at 0, or when that is empty, right
// after the length-prefixed block that starts at 10.
bool FindFirstRecordReference(FIReader *r, int64_t *reference) {
    if (!ReadReferenceAt(r, kFirstReferenceOffset, reference)) return false;
    if (*reference != 0) return true;
    int64_t leadLength = 0;
    if (!SeekTo(r, kLeadBlockLengthOffset) || !ReadLength(r, &leadLength)) return false;
    return ReadReferenceAt(r, kLeadBlockStart + leadLength, reference);
}

// --- slot sentinel -----------------------------------------------------------

constexpr uint32_t kBlockSize = 512;
constexpr uint32_t kSlotSize = 12;
constexpr uint32_t kLastSlotOffset = 492;
constexpr uint8_t kSentinel[] = {0xFF, 0xFF, 0xFF, 0x7F};

// When the end cannot be reached the length is not known and the test is passed over.
bool LengthIsWholeBlocks(FIReader *r) {
    if (FIReaderSeek(r, 0, IOSEEK_END) != 0) return true;
    return FIReaderTell(r) % kBlockSize == 0;
}

bool SentinelFollows(FIReader *r) {
    for (uint8_t b : kSentinel)
        if (FIGetByte(r) != b) return false;
    return true;
}

}  // namespace

uint16_t FICheckRecordBackLink(FIReader *r) {
    int64_t firstReference = 0;
    if (!FindFirstRecordReference(r, &firstReference)) return 0;
    int64_t verified = firstReference - 1;
    int64_t next = 0;
    if (!ReadReferenceAt(r, verified, &next)) return 0;
    if (next == 0) {
        // The first record ends the chain it starts; the record stored right
        // after it is the one whose successor must point back.
        int64_t length = 0;
        if (!SeekTo(r, verified + kLengthField) || !ReadLength(r, &length)) return 0;
        verified += kRecordHeaderSize + length;
        if (!ReadReferenceAt(r, verified, &next)) return 0;
    }
    int64_t back = 0;
    if (!ReadReferenceAt(r, next - 1 + kPreviousReferenceField, &back)) return 0;
    return (back >= 1 && back - 1 == verified) ? kIdLinkedRecords : 0;
}

uint16_t FICheckSlotSentinel(FIReader *r) {
    if (!LengthIsWholeBlocks(r)) return 0;
    for (uint32_t slot = 0; slot <= kLastSlotOffset; slot += kSlotSize) {
        if (FIReaderSeek(r, slot, IOSEEK_SET) != 0) return 0;
        if (SentinelFollows(r)) return kIdSlotFile;
    }
    return 0;
}
