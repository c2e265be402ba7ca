// The element names that tell apart storages whose class ID is all zeros,
// in the order in which they are looked for.
#pragma once

#include <cstddef>
#include <cstdint>

struct FIStorageStreamRow {
    const char *streamName;
    uint32_t formatId;
    uint32_t openType;  // IOOPEN_STREAM or IOOPEN_STORAGE, passed to the host as it stands
};

inline constexpr size_t kStorageStreamRows = 10;
extern const FIStorageStreamRow FIStorageStreamTable[kStorageStreamRows];
