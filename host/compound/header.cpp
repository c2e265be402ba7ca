/*
 * Turns the start of a compound file into a Header. Signature, byte order, version and both shifts
 * are checked before the first field is written, so a refused header leaves *out as it was.
 */
#include "host/compound/header.h"

#include <cstring>

namespace fihost::cfb {
namespace {

// Each version has one sector size; any other pairing is not a file this
// reader can place sectors in.
bool SectorShiftFitsVersion(uint16_t version, uint16_t shift) {
    return (version == kVersion3 && shift == kVersion3SectorShift) ||
           (version == kVersion4 && shift == kVersion4SectorShift);
}

}  // namespace

bool ParseHeader(const uint8_t *bytes, Header *out) {
    if (std::memcmp(bytes + kHdrSignature, kSignature, sizeof kSignature) != 0) return false;
    if (Le16(bytes + kHdrByteOrder) != kByteOrderMark) return false;
    uint16_t version = Le16(bytes + kHdrMajorVersion);
    uint16_t shift = Le16(bytes + kHdrSectorShift);
    if (!SectorShiftFitsVersion(version, shift)) return false;
    if (Le16(bytes + kHdrMiniSectorShift) != kMiniSectorShift) return false;
    out->majorVersion = version;
    // Only shifts 9 and 12 get this far, so the result is 512 or 4096.
    out->sectorSize = 1u << shift;
    out->firstDirectorySector = Le32(bytes + kHdrFirstDirectorySector);
    out->firstMiniFatSector = Le32(bytes + kHdrFirstMiniFatSector);
    out->firstDifatSector = Le32(bytes + kHdrFirstDifatSector);
    // The last entry ends at 76 + 4 * 109 = 512, the end of the kHeaderSize bytes the caller must
    // supply.
    for (size_t i = 0; i < kHeaderDifatEntries; ++i) out->difat[i] = Le32(bytes + kHdrDifat + 4 * i);
    return true;
}

}  // namespace fihost::cfb
