// A DICOM file as part 10 of the standard lays it out: a 128-byte preamble
// of any content, the characters "DICM", then the file meta information,
// whose elements all belong to group 0002 and are written little-endian with
// explicit value representations. So "DICM" at 128 must be followed by the
// group number 02 00 and, after the element number, a value representation:
// two upper-case letters.
#include <array>

#include "checkers/extended.h"
#include "checkers/media_fields.h"
#include "io/read_at.h"
#include "formats/registry.h"

namespace {

constexpr uint32_t kPrefixAt = 128;
constexpr size_t kGroupAt = 4, kVrAt = 8;  // within the bytes read from kPrefixAt
constexpr uint8_t kMetaGroup[] = {0x02, 0x00};

bool IsUpperLetter(uint8_t c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

uint16_t FICheckDicom(FIReader *reader) {
    // "DICM", group, element, value representation.
    std::array<uint8_t, kVrAt + 2> b{};
    if (!FIReadAt(reader, kPrefixAt, b) || !FIStartsWith(b, "DICM")) return 0;
    if (b[kGroupAt] != kMetaGroup[0] || b[kGroupAt + 1] != kMetaGroup[1]) return 0;
    if (!IsUpperLetter(b[kVrAt]) || !IsUpperLetter(b[kVrAt + 1])) return 0;
    return fiformat::kDICOMImage;
}
