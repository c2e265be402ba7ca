// One entry of the compound file's directory: a storage or a stream, its
// place in the red-black tree of its siblings, and where its data is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/compound/layout.h"

namespace fihost::cfb {

struct Entry {
    uint32_t id = kNoStream;
    uint8_t type = kTypeEmpty;
    uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
    uint8_t classId[kClassIdSize] = {};
    uint32_t startSector = kEndOfChain;
    uint64_t size = 0;
    uint16_t name[kEntryNameUnits] = {};
    size_t nameLength = 0;  // code units, terminator excluded
    bool nameValid = false; // whether the stored length fits the name field
};

// Decodes the kEntrySize bytes of entry id. Version 3 files keep only the
// low 32 bits of a stream's size; writers have left other data in the rest.
void ParseEntry(const uint8_t *bytes, uint32_t id, uint16_t majorVersion, Entry *out);

}  // namespace fihost::cfb
