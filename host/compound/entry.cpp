#include "host/compound/entry.h"

namespace fihost::cfb {
namespace {

constexpr size_t kUnitBytes = 2;

// The stored length counts bytes and the terminator; anything odd, empty or
// longer than the field is a damaged name that no lookup can match.
bool DecodeNameLength(uint16_t storedBytes, size_t *units) {
    if (storedBytes < kUnitBytes || storedBytes % kUnitBytes != 0 || storedBytes > kEntryNameUnits * kUnitBytes)
        return false;
    *units = storedBytes / kUnitBytes - 1;
    return true;
}

}  // namespace

void ParseEntry(const uint8_t *bytes, uint32_t id, uint16_t majorVersion, Entry *out) {
    *out = Entry{};
    out->id = id;
    out->type = bytes[kEntType];
    out->left = Le32(bytes + kEntLeft);
    out->right = Le32(bytes + kEntRight);
    out->child = Le32(bytes + kEntChild);
    for (size_t i = 0; i < kClassIdSize; ++i) out->classId[i] = bytes[kEntClassId + i];
    out->startSector = Le32(bytes + kEntStartSector);
    uint64_t low = Le32(bytes + kEntSize), high = Le32(bytes + kEntSize + 4);
    out->size = majorVersion == kVersion3 ? low : (high << 32) | low;
    out->nameValid = DecodeNameLength(Le16(bytes + kEntNameLength), &out->nameLength);
    if (!out->nameValid) return;
    for (size_t i = 0; i < out->nameLength; ++i) out->name[i] = Le16(bytes + kEntName + kUnitBytes * i);
}

}  // namespace fihost::cfb
