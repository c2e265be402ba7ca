// Matroska or WebM, by the DocType of the EBML header that such a file
// begins with. EBML elements are an ID and a size, each a variable-length
// integer whose first byte says by its leading zeros how many bytes follow,
// then the data. The header is the element 1A 45 DF A3; among its children
// the DocType (42 82) holds "matroska" or "webm", possibly padded with NULs.
// Other document types built on EBML are not ours.
#include <algorithm>
#include <array>
#include <iterator>

#include "checkers/extended.h"
#include "checkers/media_fields.h"
#include "io/read_at.h"
#include "io/primitives.h"
#include "formats/registry.h"

namespace {

constexpr uint8_t kHeaderId[] = {0x1A, 0x45, 0xDF, 0xA3};
constexpr uint32_t kDocTypeId = 0x4282;
constexpr int kMaxIdLength = 4;    // EBMLMaxIDLength as Matroska uses it
constexpr int kMaxSizeLength = 8;  // EBMLMaxSizeLength
// A header holds seven small elements; a longer one is not a real header.
constexpr uint64_t kMaxHeaderSize = 1024;
constexpr int kMaxChildren = 32;
constexpr size_t kMaxDocTypeLength = 16;

// Leading-zero count of the first byte plus one: the integer's length in bytes, 0 for a zero byte.
int VintLength(uint8_t first) {
    for (int length = 1; length <= kMaxSizeLength; ++length)
        if (first & (0x80u >> (length - 1))) return length;
    return 0;
}

// An element ID: its bytes as they stand, marker bit kept. False at end of data or a malformed ID.
bool ReadElementId(FIReader *r, uint32_t &id, uint64_t &consumed) {
    uint16_t first = FIGetByte(r);
    if (first == kEndOfData) return false;
    int length = VintLength(static_cast<uint8_t>(first));
    if (length == 0 || length > kMaxIdLength) return false;
    id = first;
    for (int i = 1; i < length; ++i) {
        uint16_t b = FIGetByte(r);
        if (b == kEndOfData) return false;
        id = (id << 8) | b;
    }
    consumed += static_cast<uint64_t>(length);
    return true;
}

// An element size: the value without its marker bit. False at end of data,
// for a malformed size, and for the reserved "size unknown" (all value bits set).
bool ReadElementSize(FIReader *r, uint64_t &size, uint64_t &consumed) {
    uint16_t first = FIGetByte(r);
    if (first == kEndOfData) return false;
    int length = VintLength(static_cast<uint8_t>(first));
    if (length == 0) return false;
    const int valueBits = 7 * length;
    size = first & (0xFFu >> length);
    for (int i = 1; i < length; ++i) {
        uint16_t b = FIGetByte(r);
        if (b == kEndOfData) return false;
        size = (size << 8) | b;
    }
    if (size == (uint64_t{1} << valueBits) - 1) return false;
    consumed += static_cast<uint64_t>(length);
    return true;
}

uint16_t IdOfDocType(std::span<const uint8_t> text) {
    // Trailing NULs pad a string element.
    size_t length = text.size();
    while (length > 0 && text[length - 1] == 0) --length;
    std::string_view type(reinterpret_cast<const char *>(text.data()), length);
    if (type == "matroska") return fiformat::kMatroskaVideo;
    if (type == "webm") return fiformat::kWebMVideo;
    return 0;
}

}  // namespace

uint16_t FICheckMatroska(FIReader *reader) {
    std::array<uint8_t, sizeof kHeaderId> magic{};
    if (!FIReadAt(reader, 0, magic)) return 0;
    if (!std::equal(magic.begin(), magic.end(), std::begin(kHeaderId))) return 0;
    uint64_t headerSize = 0, ignored = 0;
    if (!ReadElementSize(reader, headerSize, ignored) || headerSize > kMaxHeaderSize) return 0;
    // Each child takes two bytes at least, so the walk ends within the header.
    uint64_t used = 0;
    for (int child = 0; child < kMaxChildren && used < headerSize; ++child) {
        uint32_t id = 0;
        uint64_t size = 0;
        if (!ReadElementId(reader, id, used) || !ReadElementSize(reader, size, used)) return 0;
        if (size > headerSize - used) return 0;  // a child must lie inside the header
        if (id == kDocTypeId) {
            std::array<uint8_t, kMaxDocTypeLength> text{};
            if (size > text.size()) return 0;
            std::span<uint8_t> value(text.data(), static_cast<size_t>(size));
            return FIReadBytes(reader, value) ? IdOfDocType(value) : 0;
        }
        if (FISkipBytes(reader, static_cast<uint16_t>(size)) != 0) return 0;  // size <= kMaxHeaderSize
        used += size;
    }
    return 0;
}
