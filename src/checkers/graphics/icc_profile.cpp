// An ICC colour profile: a 128-byte header, a tag count and a tag table.
// The header begins with the profile's size (big-endian, counting the whole
// profile) and holds the signature "acsp" at 36. Besides the signature the
// header must look like one: a size that holds the header and the tag table
// it announces, a major version of 2, 4 or 5, a profile class of those that
// ICC defines, and colour spaces named by printable four-character codes.
#include <array>
#include <cstring>

#include "checkers/extended.h"
#include "checkers/media_fields.h"
#include "io/read_at.h"
#include "formats/registry.h"

namespace {

constexpr uint32_t kHeaderSize = 128;
constexpr uint32_t kTagCountSize = 4;
constexpr uint32_t kTagEntrySize = 12;
constexpr bool kBigEndian = true;  // every ICC number
// Profiles with large look-up tables run to a few megabytes.
constexpr uint32_t kMaxProfileSize = 256u << 20;
constexpr size_t kVersionAt = 8, kClassAt = 12, kColourSpaceAt = 16, kConnectionSpaceAt = 20;
constexpr size_t kSignatureAt = 36;
constexpr uint8_t kKnownMajorVersions[] = {2, 4, 5};

// Input, display, output, device link, colour space, abstract, named colour,
// and the classes that version 5 adds.
constexpr char kClasses[][5] = {"scnr", "mntr", "prtr", "link", "spac", "abst", "nmcl",
                                "cenc", "mid ", "mlnk", "mvis"};

std::span<const uint8_t, 4> CodeAt(const std::array<uint8_t, kHeaderSize + kTagCountSize> &b, size_t at) {
    return std::span<const uint8_t, 4>(b.data() + at, 4);
}

bool KnownClass(std::span<const uint8_t, 4> code) {
    for (const char *known : kClasses)
        if (std::memcmp(code.data(), known, 4) == 0) return true;
    return false;
}

bool KnownMajorVersion(uint8_t major) {
    for (uint8_t v : kKnownMajorVersions)
        if (major == v) return true;
    return false;
}

}  // namespace

uint16_t FICheckIccProfile(FIReader *reader) {
    std::array<uint8_t, kHeaderSize + kTagCountSize> b{};
    if (!FIReadAt(reader, 0, b)) return 0;
    if (!FIStartsWith(std::span(b).subspan(kSignatureAt), "acsp")) return 0;
    uint32_t size = FILoad32(b, 0, kBigEndian);
    uint32_t tagCount = FILoad32(b, kHeaderSize, kBigEndian);
    if (size < kHeaderSize + kTagCountSize || size > kMaxProfileSize) return 0;
    if (tagCount > (size - kHeaderSize - kTagCountSize) / kTagEntrySize) return 0;
    if (!KnownMajorVersion(b[kVersionAt]) || !KnownClass(CodeAt(b, kClassAt))) return 0;
    if (!FIPrintableCode(CodeAt(b, kColourSpaceAt)) || !FIPrintableCode(CodeAt(b, kConnectionSpaceAt))) return 0;
    return fiformat::kICCProfile;
}
