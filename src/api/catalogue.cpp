// The catalogue of format IDs: enumeration of the IDs that have a display
// name, the name of one ID (from the host's string table), and what the
// registry says of an ID beyond its name.
#include <cstring>

#include "fi/fi.h"
#include "formats/registry.h"

namespace {

constexpr uint32_t kNameKeyBit = 0x10000;
constexpr uint16_t kBeforeFirstId = 999;
constexpr uint16_t kEnumerationEnd = 9999;
constexpr uint16_t kLowestNamedId = 1000;
constexpr uint16_t kHighestNamedId = 5015;
// The extended catalogue's range: named too, whatever the identification flags.
constexpr uint16_t kFirstExtendedId = 6000;
constexpr uint16_t kLastExtendedId = 6999;

bool InNamedRange(uint16_t id) {
    return (id >= kLowestNamedId && id <= kHighestNamedId) || (id >= kFirstExtendedId && id <= kLastExtendedId);
}

bool LookUpName(uint16_t id, char *buffer, uint16_t size) {
    bool found = UTGetString(uint32_t{id} | kNameKeyBit, buffer, size, 0) == 0;
    if (buffer != nullptr && size > 0) buffer[size - 1] = '\0';
    return found;
}

}  // namespace

extern "C" int32_t FIGetNextId(uint16_t *state, uint16_t *id, char *nameBuffer, uint16_t nameSize) {
    ++*state;
    while (!LookUpName(*state, nameBuffer, nameSize) && *state != kEnumerationEnd) ++*state;
    *id = *state;
    return *state != kEnumerationEnd ? 1 : 0;
}

extern "C" int32_t FIGetFirstId(uint16_t *state, uint16_t *id, char *nameBuffer, uint16_t nameSize) {
    *state = kBeforeFirstId;
    return FIGetNextId(state, id, nameBuffer, nameSize);
}

extern "C" int32_t FIGetIDString(uint16_t formatId, char *buffer, uint16_t size) {
    if (buffer == nullptr || size == 0) return 0;
    if (!InNamedRange(formatId) || !LookUpName(formatId, buffer, size)) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<int32_t>(std::strlen(buffer));
}

extern "C" int32_t FIGetFormatInfo(uint16_t formatId, FIFormatInfo *info) {
    const fiformat::Format *format = fiformat::Find(formatId);
    if (format == nullptr || info == nullptr) return 0;
    info->catalogue = format->catalogue == fiformat::Catalogue::Extended ? FI_CATALOGUE_EXTENDED : FI_CATALOGUE_CLASSIC;
    info->family = fiformat::FamilyName(format->family);
    info->extensions = format->extensions;
    return 1;
}
