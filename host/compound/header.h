// The compound file's header: the fields that locate everything else.
#pragma once

#include <cstdint>

#include "host/compound/layout.h"

namespace fihost::cfb {

struct Header {
    uint16_t majorVersion = 0;
    uint32_t sectorSize = 0;
    uint32_t firstDirectorySector = kEndOfChain;
    uint32_t firstMiniFatSector = kEndOfChain;
    uint32_t firstDifatSector = kEndOfChain;
    uint32_t difat[kHeaderDifatEntries] = {};
};

// Reads the kHeaderSize bytes at the start of a file; false unless they are
// the header of a version 3 file (512-byte sectors) or a version 4 file
// (4096-byte sectors), in little-endian order with 64-byte mini sectors.
bool ParseHeader(const uint8_t *bytes, Header *out);

}  // namespace fihost::cfb
