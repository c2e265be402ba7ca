// Fixed facts of the compound-file container: where the header's fields and
// a directory entry's fields stand, and the sector numbers with a meaning.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fihost::cfb {

// Sector numbers at and above kMaxRegularSector + 1 are markers, not places.
inline constexpr uint32_t kMaxRegularSector = 0xFFFFFFFAu;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
inline constexpr uint32_t kFreeSector = 0xFFFFFFFFu;
inline constexpr uint32_t kNoStream = 0xFFFFFFFFu;  // absent sibling or child in the directory

inline constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
inline constexpr uint16_t kByteOrderMark = 0xFFFE;
inline constexpr uint16_t kVersion3 = 3;
inline constexpr uint16_t kVersion4 = 4;
inline constexpr uint16_t kVersion3SectorShift = 9;   // 512-byte sectors
inline constexpr uint16_t kVersion4SectorShift = 12;  // 4096-byte sectors
inline constexpr uint16_t kMiniSectorShift = 6;       // 64-byte mini sectors
inline constexpr uint32_t kMiniSectorSize = 1u << kMiniSectorShift;
// Streams shorter than this live in the mini stream.
inline constexpr uint64_t kMiniStreamCutoff = 4096;

inline constexpr size_t kHeaderSize = 512;
inline constexpr size_t kHeaderDifatEntries = 109;

// Header field offsets.
inline constexpr size_t kHdrSignature = 0x00;
inline constexpr size_t kHdrMajorVersion = 0x1A;
inline constexpr size_t kHdrByteOrder = 0x1C;
inline constexpr size_t kHdrSectorShift = 0x1E;
inline constexpr size_t kHdrMiniSectorShift = 0x20;
inline constexpr size_t kHdrFirstDirectorySector = 0x30;
inline constexpr size_t kHdrFirstMiniFatSector = 0x3C;
inline constexpr size_t kHdrFirstDifatSector = 0x44;
inline constexpr size_t kHdrDifat = 0x4C;

// Directory entries.
inline constexpr uint32_t kEntrySize = 128;
inline constexpr size_t kEntryNameUnits = 32;  // UTF-16 code units, terminator included
inline constexpr size_t kEntName = 0x00;
inline constexpr size_t kEntNameLength = 0x40;  // in bytes, terminator included
inline constexpr size_t kEntType = 0x42;
inline constexpr size_t kEntLeft = 0x44;
inline constexpr size_t kEntRight = 0x48;
inline constexpr size_t kEntChild = 0x4C;
inline constexpr size_t kEntClassId = 0x50;
inline constexpr size_t kEntStartSector = 0x74;
inline constexpr size_t kEntSize = 0x78;

inline constexpr size_t kClassIdSize = 16;

enum EntryType : uint8_t {
    kTypeEmpty = 0,
    kTypeStorage = 1,
    kTypeStream = 2,
    kTypeRoot = 5,
};

inline constexpr uint32_t kRootEntryId = 0;

// How many units of unitSize hold size bytes, within what a chain can count.
inline uint32_t UnitsFor(uint64_t size, uint32_t unitSize) {
    uint64_t n = size / unitSize + (size % unitSize != 0 ? 1 : 0);
    return n > UINT32_MAX ? UINT32_MAX : uint32_t(n);
}

inline uint16_t Le16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace fihost::cfb
