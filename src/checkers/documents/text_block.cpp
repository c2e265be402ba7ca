// Documents whose header points at a 512-byte text block that carries the
// marker FF 03 B3 (1006, 1007, 1039), and documents whose directory entry of
// kind 99 points at a 0xB3 byte in the data area (1041).
#include "checkers/checkers.h"
#include "io/positioned.h"
#include "io/primitives.h"
#include "io/window_words.h"

namespace {

using fiio::ByteAt;
using fiio::SeekTo;

constexpr uint16_t kIdPlainHeader = 1006;
constexpr uint16_t kIdLetteredHeader = 1007;
constexpr uint16_t kIdWideBlockNumber = 1039;
constexpr uint16_t kIdTextDirectory = 1041;

// Header fields of the block-header documents.
constexpr uint32_t kLetterFlagOffset = 420;
constexpr uint32_t kSmallCountOffset = 440;  // followed by a byte that must be 0
constexpr uint16_t kSmallCountMax = 9;
constexpr uint32_t kLetterOffset = 467;      // followed by four bytes that must be 0 when clean
constexpr int kCleanZeroCount = 4;
constexpr uint32_t kZeroPairOffset = 499;
constexpr uint32_t kCleanByteOffset = 508;  // 0 and 0xFF mark a header that is not clean
constexpr uint16_t kCleanByteMin = 1;
constexpr uint16_t kCleanByteMax = 254;
constexpr uint32_t kSelectorOffset = 511;
constexpr uint32_t kBlockNumberOffset = 512;
constexpr uint16_t kSelectorByteBlock = 0;  // block number is one byte
constexpr uint16_t kSelectorWordBlock = 4;  // block number is a 16-bit little-endian value

constexpr uint32_t kBlockSize = 512;
constexpr uint32_t kMarkerInBlock = 2;
constexpr uint16_t kFirstTextBlock = 2;  // blocks 0 and 1 hold the header
constexpr uint8_t kBlockMarker[] = {0xFF, 0x03, 0xB3};

// Directory documents.
constexpr int32_t kDirectorySmall = 130;
constexpr int32_t kDirectoryLarge = 256;
constexpr uint32_t kDirectoryStart = 4;
constexpr uint32_t kEntrySize = 14;
constexpr uint16_t kEntryRestAfterKind = kEntrySize - 2;
constexpr int32_t kTextEntryKind = 99;
constexpr int32_t kTextEntryCheck = 456;
constexpr uint16_t kTextEntryGap = 4;
constexpr uint16_t kDataMarker = 0xB3;

struct BlockHeader {
    bool lettered = false;
    bool clean = false;
    uint16_t selector = 0;
};

bool IsUpperLetter(uint16_t c) { return c >= 'A' && c <= 'Z'; }

// Reads and tests the fixed header fields; false when one is out of range.
bool ReadBlockHeader(FIReader *r, BlockHeader *h) {
    if (!SeekTo(r, kLetterFlagOffset)) return false;
    uint16_t letterFlag = FIGetByte(r);

    if (!SeekTo(r, kSmallCountOffset)) return false;
    if (FIGetByte(r) > kSmallCountMax || FIGetByte(r) != 0) return false;

    if (!SeekTo(r, kLetterOffset)) return false;
    uint16_t letter = FIGetByte(r);
    if (letter != 0 && !IsUpperLetter(letter)) return false;
    bool zeros = true;
    for (int i = 0; i < kCleanZeroCount; ++i) {
        if (FIGetByte(r) != 0) zeros = false;
    }

    if (!SeekTo(r, kZeroPairOffset)) return false;
    if (FIGetByte(r) != 0 || FIGetByte(r) != 0) return false;

    if (!SeekTo(r, kCleanByteOffset)) return false;
    uint16_t cleanByte = FIGetByte(r);
    if (!SeekTo(r, kSelectorOffset)) return false;
    h->selector = FIGetByte(r);
    h->lettered = letterFlag != 0 || IsUpperLetter(letter);
    h->clean = zeros && cleanByte >= kCleanByteMin && cleanByte <= kCleanByteMax;
    return true;
}

// True when the block is a text block and carries the marker.
bool BlockIsMarked(FIReader *r, uint32_t block) {
    if (block < kFirstTextBlock) return false;
    return SeekTo(r, block * kBlockSize + kMarkerInBlock) && fiio::NextBytesAre(r, kBlockMarker);
}

}  // namespace

uint16_t FICheckTextBlockHeader(FIReader *r) {
    BlockHeader h;
    if (!ReadBlockHeader(r, &h)) return 0;
    if (h.selector == kSelectorWordBlock) {
        if (!SeekTo(r, kBlockNumberOffset)) return 0;
        int32_t block = fiio::ReadLE16(r);
        if (block < 0) return 0;
        return BlockIsMarked(r, static_cast<uint32_t>(block)) ? kIdWideBlockNumber : 0;
    }
    if (h.selector != kSelectorByteBlock || !h.clean) return 0;
    uint16_t block = ByteAt(r, kBlockNumberOffset);
    if (block == kEndOfData || !BlockIsMarked(r, block)) return 0;
    return h.lettered ? kIdLetteredHeader : kIdPlainHeader;
}

uint16_t FICheckTextDirectory(FIReader *r) {
    if (!SeekTo(r, 0)) return 0;
    int32_t count = fiio::ReadLE16(r);
    if (count != kDirectorySmall && count != kDirectoryLarge) return 0;
    fiio::Skip(r, 2);
    const uint32_t dataStart = kDirectoryStart + kEntrySize * static_cast<uint32_t>(count);
    for (int32_t entry = 0; entry < count; ++entry) {
        int32_t kind = fiio::ReadLE16(r);
        if (kind < 0) return 0;
        if (kind != kTextEntryKind) {
            fiio::Skip(r, kEntryRestAfterKind);
            continue;
        }
        if (fiio::ReadLE16(r) != kTextEntryCheck) return 0;
        fiio::Skip(r, kTextEntryGap);
        uint16_t a = FIGetByte(r), b = FIGetByte(r), c = FIGetByte(r);
        if (c == kEndOfData) return 0;  // the directory itself is cut short
        uint32_t offset = a | (uint32_t{b} << 8) | (uint32_t{c} << 16);
        if (!SeekTo(r, dataStart + offset)) return 0;
        return FIGetByte(r) == kDataMarker ? kIdTextDirectory : 0;
    }
    return 0;
}
