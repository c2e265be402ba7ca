// Binary Computer Graphics Metafile (ISO/IEC 8632-3). The file is a run of
// elements, each with a 16-bit big-endian header: class in bits 15-12, id in
// bits 11-5, parameter length in bits 4-0 (31: a 16-bit length word
// follows). It must open with BEGIN METAFILE; what follows may only be
// metafile-header kinds of element until a METAFILE VERSION of 1 to 3 or a
// BEGIN PICTURE settles it, within the first 2576 bytes.
#include "checkers/checkers.h"
#include "io/primitives.h"

namespace {

constexpr uint16_t kCgmBinary = 1528;

// Bytes of the walk after which a file that has not shown its version or a
// picture is not taken for a metafile. Compared as a signed 16-bit count.
constexpr int16_t kWalkLimit = 2576;

constexpr uint8_t kLengthBits = 0x1F;
constexpr uint16_t kLongForm = 31;
constexpr uint8_t kBeginMetafileBits = 0x20;  // class 0, id 1, in the top three bits of the second byte
constexpr uint8_t kClassIdHighBits = 0xE0;

constexpr uint8_t kDelimiterClass = 0;
constexpr uint8_t kDescriptorClass = 1;
constexpr uint8_t kEscapeClass = 6;
constexpr uint8_t kExternalClass = 7;
constexpr uint8_t kBeginPictureId = 3;
constexpr uint8_t kMetafileVersionId = 1;
constexpr uint8_t kLastDelimiterId = 20;
constexpr uint8_t kLastDescriptorId = 23;
constexpr uint8_t kLastEscapeId = 1;
constexpr uint8_t kLastExternalId = 2;
constexpr uint8_t kFirstVersion = 1;
constexpr uint8_t kLastVersion = 3;

struct ElementHeader {
    uint8_t elementClass;
    uint8_t id;
    uint8_t lengthBits;
};

// Cuts the header fields out of the low eight bits of each byte, so that the
// end of data reads as class 15, which nothing accepts.
ElementHeader SplitHeader(uint16_t hb, uint16_t lb) {
    uint8_t h = static_cast<uint8_t>(hb);
    uint8_t l = static_cast<uint8_t>(lb);
    return ElementHeader{static_cast<uint8_t>(h >> 4), static_cast<uint8_t>(((h & 0x0F) << 3) | (l >> 5)),
                         static_cast<uint8_t>(l & kLengthBits)};
}

// The element kinds that may stand between BEGIN METAFILE and the version
// or the first picture.
bool IsHeaderElement(const ElementHeader &e) {
    switch (e.elementClass) {
    case kDelimiterClass: return e.id <= kLastDelimiterId;
    case kDescriptorClass: return e.id <= kLastDescriptorId;
    case kEscapeClass: return e.id <= kLastEscapeId;
    case kExternalClass: return e.id <= kLastExternalId;
    default: return false;
    }
}

// The 16-bit length word of a long-form element; end of data wraps into it
// like any byte value.
uint16_t ReadLongLength(FIReader *reader) {
    uint16_t hi = FIGetByte(reader);
    uint16_t lo = FIGetByte(reader);
    return static_cast<uint16_t>(hi * 256u + lo);
}

uint16_t RoundToEven(uint16_t len) { return (len & 1) != 0 ? static_cast<uint16_t>(len + 1) : len; }

bool PastLimit(uint16_t pos) { return static_cast<int16_t>(pos) >= kWalkLimit; }

// BEGIN METAFILE: header, optional long length, and its parameters. The
// short form's parameters open with the count byte of the metafile name,
// which may claim more bytes than the length does. Delivers the bytes taken
// (wrapping at 16 bits, like the rest of the walk); false when the file does
// not open with the element.
bool SkipBeginMetafile(FIReader *reader, uint16_t *taken) {
    uint16_t b0 = FIGetByte(reader);
    uint16_t b1 = FIGetByte(reader);
    if (b0 != 0 || (b1 & kClassIdHighBits) != kBeginMetafileBits) return false;

    uint16_t len = b1 & kLengthBits;
    uint16_t headerSize = 2;
    bool longForm = false;
    if (len == kLongForm) {
        len = ReadLongLength(reader);
        headerSize = 4;
        longForm = true;
    }
    len = RoundToEven(len);
    if (len != 0 && !longForm) {
        int16_t count = static_cast<int16_t>(FIGetByte(reader));  // end of data: -1
        if (count > static_cast<int16_t>(len)) len = static_cast<uint16_t>(count);
        len = static_cast<uint16_t>(len - 1);
        headerSize = static_cast<uint16_t>(headerSize + 1);
    }
    FISkipBytes(reader, len);  // a skip into the end of data shows at the next header
    *taken = static_cast<uint16_t>(headerSize + len);
    return true;
}

// METAFILE VERSION: the two bytes after the header are the version number.
uint16_t JudgeVersion(FIReader *reader) {
    uint16_t hi = FIGetByte(reader);
    uint16_t lo = FIGetByte(reader);
    if (hi != 0) return 0;
    return lo >= kFirstVersion && lo <= kLastVersion ? kCgmBinary : 0;
}

}  // namespace

uint16_t FICheckCgmBinary(FIReader *reader) {
    if (FIReaderSeek(reader, 0, IOSEEK_SET) != 0) return 0;
    uint16_t pos = 0;
    if (!SkipBeginMetafile(reader, &pos) || PastLimit(pos)) return 0;

    // Every turn takes at least the two header bytes, and the end of data
    // reads as a class that stops the walk.
    for (;;) {
        uint16_t hb = FIGetByte(reader);
        uint16_t lb = FIGetByte(reader);
        pos = static_cast<uint16_t>(pos + 2);
        ElementHeader e = SplitHeader(hb, lb);
        if (e.elementClass == kDescriptorClass && e.id == kMetafileVersionId) return JudgeVersion(reader);
        if (e.elementClass == kDelimiterClass && e.id == kBeginPictureId) return kCgmBinary;
        if (!IsHeaderElement(e)) return 0;

        uint16_t len = e.lengthBits;
        if (len == kLongForm) {
            len = ReadLongLength(reader);
            pos = static_cast<uint16_t>(pos + 2);
        }
        len = RoundToEven(len);
        FISkipBytes(reader, len);
        pos = static_cast<uint16_t>(pos + len);
        if (PastLimit(pos)) return 0;
    }
}
