// Word-processor formats recognised by an internal structure: a chain of
// length-framed blocks (1018), a checksum over a header-described range of
// words (1010), and page numbers that point at pages beginning 0x86 (1025).
#include <cstdint>

#include "checkers/checkers.h"
#include "io/positioned.h"
#include "io/primitives.h"
#include "io/window_words.h"

namespace {

using fiio::SeekTo;

constexpr uint16_t kIdLengthChain = 1018;
constexpr uint16_t kIdWordChecksum = 1010;
constexpr uint16_t kIdPageMarkers = 1025;

// Length chain: positions are 16-bit and wrap.
constexpr int kChainBlocks = 4;
constexpr uint16_t kChainLimit = 2048;
constexpr uint16_t kLengthFieldSize = 2;

// Checksum header.
constexpr uint32_t kRangeEndField = 4;
constexpr uint32_t kRangeStartField = 6;
constexpr uint32_t kChecksumField = 8;
constexpr uint32_t kRangeBias = 32;  // the fields count from offset 32
constexpr uint32_t kRangeLimit = 2048;
constexpr uint16_t kWordSize = 2;

// Page-marker header.
constexpr int kLeadingZeros = 3;
constexpr uint32_t kPageHeaderOffset = 256;
constexpr uint32_t kPageListOffset = 266;
constexpr uint16_t kMaxPagesChecked = 3;
constexpr uint32_t kPageSize = 1024;
constexpr uint16_t kPageFirstByte = 0x86;

// The 16-bit big-endian value at `offset`, or -1.
int32_t BE16At(FIReader *r, uint16_t offset) { return SeekTo(r, offset) ? fiio::ReadBE16(r) : -1; }
int32_t LE16At(FIReader *r, uint32_t offset) { return SeekTo(r, offset) ? fiio::ReadLE16(r) : -1; }

}  // namespace

uint16_t FICheckLengthChain(FIReader *r) {
    uint16_t position = 0, length = 0;
    for (int block = 0; block < kChainBlocks; ++block) {
        position = uint16_t(position + length);
        if (position > kChainLimit) return 0;
        int32_t head = BE16At(r, position);
        if (head < 0) return 0;
        length = uint16_t(head);
        uint16_t trailer = uint16_t(position + length - kLengthFieldSize);
        if (trailer > kChainLimit) return 0;
        if (BE16At(r, trailer) != head) return 0;
    }
    return kIdLengthChain;
}

uint16_t FICheckWordChecksum(FIReader *r) {
    int32_t endField = LE16At(r, kRangeEndField);
    int32_t startField = LE16At(r, kRangeStartField);
    int32_t checksum = LE16At(r, kChecksumField);
    if (endField < 0 || startField < 0 || checksum < 0) return 0;
    const uint32_t end = uint32_t(endField) + kRangeBias;
    if (end > kRangeLimit) return 0;
    uint16_t position = uint16_t(uint32_t(startField) + kRangeBias);
    if (!SeekTo(r, position)) return 0;
    if (position == end) return 0;
    // A range of odd length is never closed by whole words: reading on would
    // only run into the end of the data, which fails the check as well.
    if ((end - position) % kWordSize != 0) return 0;
    uint16_t sum = 0;
    while (position != end) {
        int32_t word = fiio::ReadLE16(r);
        if (word < 0) return 0;
        sum = uint16_t(sum + word);
        position = uint16_t(position + kWordSize);
    }
    return checksum != 0 && uint16_t(sum + checksum) == 0 ? kIdWordChecksum : 0;
}

uint16_t FICheckPageMarkers(FIReader *r) {
    if (!SeekTo(r, 0)) return 0;
    for (int i = 0; i < kLeadingZeros; ++i) {
        if (FIGetByte(r) != 0) return 0;
    }
    if (!SeekTo(r, kPageHeaderOffset)) return 0;
    int32_t field[5];
    for (int32_t &f : field) {
        f = fiio::ReadLE16(r);
        if (f < 0) return 0;
    }
    if (field[0] == 0 || field[1] != 0 || field[4] != 0) return 0;
    uint16_t count = uint16_t(field[0] - (field[2] != 0) - (field[3] != 0));
    uint16_t pagesToCheck = count < kMaxPagesChecked ? count : kMaxPagesChecked;
    int32_t page[kMaxPagesChecked];
    if (!SeekTo(r, kPageListOffset)) return 0;
    for (uint16_t i = 0; i < pagesToCheck; ++i) {
        page[i] = fiio::ReadLE16(r);
        if (page[i] <= 0) return 0;
    }
    for (uint16_t i = 0; i < pagesToCheck; ++i) {
        if (!SeekTo(r, uint32_t(page[i]) * kPageSize) || FIGetByte(r) != kPageFirstByte) return 0;
    }
    return kIdPageMarkers;
}
