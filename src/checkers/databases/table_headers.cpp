// Databases recognised by the plausibility of their table headers: ranges of
// header bytes, the type codes of the first field or of every field, and a key
// that the header repeats further on. Each checker seeks to the absolute
// offsets it needs, so where the signature program left the reader does not
// matter.
#include "checkers/checkers.h"
#include "io/positioned.h"
#include "io/primitives.h"
#include "io/window_words.h"

namespace {

constexpr uint16_t kIdDescriptorTable = 1201;
constexpr uint16_t kIdDescriptorTableOther = 1202;
constexpr uint16_t kIdFieldListTable = 1206;
constexpr uint16_t kIdFieldListTableV8 = 1207;
constexpr uint16_t kIdFieldListTableWide = 1217;
constexpr uint16_t kIdRepeatedKeyTable = 1212;

using fiio::SeekTo;

// --- descriptor header -----------------------------------------------------

constexpr uint16_t kPlainVersion = 0x03;
constexpr uint16_t kPlainVersionWithMemo = 0x83;
constexpr uint16_t kMaxMonth = 12;
constexpr uint16_t kMaxDay = 31;
constexpr uint32_t kHeaderLengthOffset = 8;
constexpr int32_t kMinHeaderLength = 48;
constexpr uint32_t kFirstFieldTypeOffset = 43;
constexpr uint16_t kHeaderTerminator = 0x0D;

bool IsFirstFieldType(uint16_t c) {
    return c == 'C' || c == 'D' || c == 'F' || c == 'L' || c == 'M' || c == 'N';
}

// The date of last update: a month and a day that could be one (end of data fails both).
bool HasPlausibleUpdateDate(FIReader *r) {
    uint16_t month = FIGetByte(r);
    uint16_t day = FIGetByte(r);
    return month <= kMaxMonth && day <= kMaxDay;
}

// The header ends in 0x0D; some writers put one more byte after it, so
// either of the header's last two bytes may hold the terminator.
bool HeaderEndsWithTerminator(FIReader *r, int32_t headerLength) {
    if (!SeekTo(r, static_cast<uint32_t>(headerLength - 2))) return false;
    uint16_t beforeLast = FIGetByte(r);
    uint16_t last = FIGetByte(r);
    return beforeLast == kHeaderTerminator || last == kHeaderTerminator;
}

// --- field type list -------------------------------------------------------

constexpr uint32_t kVersionWordOffset = 2;
constexpr int32_t kVersionWordV8 = 0x0800;
constexpr uint32_t kFieldCountOffset = 32;  // preceded by a byte that must be 0
constexpr uint32_t kLayoutOffset = 57;
constexpr uint16_t kMaxNarrowLayout = 8;
constexpr uint32_t kFixedMarkOffset = 62;
constexpr uint16_t kFixedMarkFirst = 0x1F;
constexpr uint16_t kFixedMarkSecond = 0x0F;
constexpr uint32_t kNarrowFieldListOffset = 88;
constexpr uint32_t kWideFieldListOffset = 120;
constexpr uint16_t kLowByteMask = 0xFF;

bool IsValidFieldType(uint16_t type) {
    return (type >= 1 && type <= 6) || type == 9 || (type >= 12 && type <= 16);
}

// Reads the field count; only its low eight bits count, so end of data reads
// as 255 fields, which the field list then fails to hold.
bool ReadFieldCount(FIReader *r, uint16_t *count) {
    if (!SeekTo(r, kFieldCountOffset) || FIGetByte(r) != 0) return false;
    *count = FIGetByte(r) & kLowByteMask;
    return *count != 0;
}

bool HasFixedMark(FIReader *r) {
    if (!SeekTo(r, kFixedMarkOffset)) return false;
    uint16_t first = FIGetByte(r);
    uint16_t second = FIGetByte(r);
    return first == kFixedMarkFirst && second == kFixedMarkSecond;
}

// One (type, unexamined) byte pair per field; every type must be valid.
bool FieldTypesAreValid(FIReader *r, uint32_t listOffset, uint16_t count) {
    if (!SeekTo(r, listOffset)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        if (!IsValidFieldType(FIGetByte(r))) return false;
        FIGetByte(r);
    }
    return true;
}

// --- repeated key ----------------------------------------------------------

constexpr int32_t kRepeatedKeyMagic = 0xFF37;
constexpr uint32_t kKeyCopyOffsetField = 14;
constexpr uint32_t kKeyCopyBias = 15;        // the field holds the copy's offset minus this
constexpr uint32_t kMinKeyCopyOffset = 1024;
constexpr uint32_t kKeyOffset = 34;
constexpr int kKeyLength = 8;
constexpr uint32_t kSecondCopyDistance = 42;

// A byte that is not there matches nothing, so a file that ends before the
// key or before its copy never passes.
bool KeyFollows(FIReader *r, const uint16_t (&key)[kKeyLength]) {
    for (uint16_t k : key) {
        uint16_t c = FIGetByte(r);
        if (c == kEndOfData || c != k) return false;
    }
    return true;
}

}  // namespace

uint16_t FICheckDescriptorHeader(FIReader *r) {
    if (!SeekTo(r, 0)) return 0;
    uint16_t version = FIGetByte(r);
    uint16_t answer =
        (version == kPlainVersion || version == kPlainVersionWithMemo) ? kIdDescriptorTable : kIdDescriptorTableOther;
    FIGetByte(r);  // the year of last update can be anything
    if (!HasPlausibleUpdateDate(r)) return 0;
    if (!SeekTo(r, kHeaderLengthOffset)) return 0;
    int32_t headerLength = fiio::ReadLE16(r);
    if (headerLength < kMinHeaderLength) return 0;  // also catches a missing length (-1)
    if (!SeekTo(r, kFirstFieldTypeOffset) || !IsFirstFieldType(FIGetByte(r))) return 0;
    return HeaderEndsWithTerminator(r, headerLength) ? answer : 0;
}

uint16_t FICheckFieldTypeList(FIReader *r) {
    if (!SeekTo(r, kVersionWordOffset)) return 0;
    int32_t versionWord = fiio::ReadLE16(r);
    uint16_t count = 0;
    if (!ReadFieldCount(r, &count)) return 0;
    if (!SeekTo(r, kLayoutOffset)) return 0;
    bool wide = (FIGetByte(r) & kLowByteMask) > kMaxNarrowLayout;
    if (!HasFixedMark(r)) return 0;
    if (!FieldTypesAreValid(r, wide ? kWideFieldListOffset : kNarrowFieldListOffset, count)) return 0;
    if (wide) return kIdFieldListTableWide;
    return versionWord == kVersionWordV8 ? kIdFieldListTableV8 : kIdFieldListTable;
}

uint16_t FICheckRepeatedKey(FIReader *r) {
    if (!SeekTo(r, 0) || fiio::ReadLE16(r) != kRepeatedKeyMagic) return 0;
    if (!SeekTo(r, kKeyCopyOffsetField)) return 0;
    // A missing field reads as -1, which puts the copy at 14: below the minimum.
    uint32_t copyOffset = static_cast<uint32_t>(fiio::ReadLE16(r) + static_cast<int32_t>(kKeyCopyBias));
    if (copyOffset < kMinKeyCopyOffset) return 0;
    if (!SeekTo(r, kKeyOffset)) return 0;
    uint16_t key[kKeyLength];
    for (uint16_t &k : key) k = FIGetByte(r);
    if (!SeekTo(r, copyOffset)) return 0;
    if (KeyFollows(r, key)) return kIdRepeatedKeyTable;
    if (!SeekTo(r, copyOffset + kSecondCopyDistance)) return 0;
    return KeyFollows(r, key) ? kIdRepeatedKeyTable : 0;
}
