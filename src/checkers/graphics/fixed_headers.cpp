// Image formats with no single magic number, told by a few header fields:
// Windows icons and cursors, X window dumps, Netpbm images, and the
// record-triple format whose first three records are of types 8, 9 and 10.
#include <array>

#include "checkers/checkers.h"
#include "io/primitives.h"
#include "io/read_at.h"
#include "io/window_words.h"

namespace {

// Windows icon and cursor resource files.
constexpr uint16_t kIconId = 1515;
constexpr uint16_t kCursorId = 1516;
constexpr uint16_t kIconResourceType = 1;
constexpr uint16_t kCursorResourceType = 2;
constexpr uint32_t kFirstImageOffsetField = 18;  // in the first directory entry
constexpr uint32_t kBitmapInfoHeaderSize = 40;   // what every image of the resource opens with

// X window dump, file version 7: the low-order bytes of big-endian 32-bit fields.
constexpr uint16_t kXwdId = 1575;
struct XwdField {
    uint32_t offset;
    uint8_t accepted[3];
    int acceptedCount;
};
constexpr XwdField kXwdFields[] = {
    {7, {7}, 1},          // file version
    {11, {0, 1, 2}, 3},   // pixmap format
    {15, {8, 24}, 2},     // pixmap depth
    {35, {8, 16, 32}, 3}, // bitmap unit
    {55, {0, 3, 4}, 3},   // visual class
};

// Netpbm: "P1" to "P6", white space, comment lines, then the width.
constexpr uint16_t kBitmapId = 1588;
constexpr uint16_t kGraymapId = 1589;
constexpr uint16_t kPixmapId = 1590;
constexpr uint32_t kCommentLimit = 250;  // bytes of one comment line, its LF included

// The record-triple format.
constexpr uint16_t kRecordTripleId = 1601;
constexpr int kRecordsChecked = 3;
constexpr int kFirstRecordType = 8;
constexpr int kLastRecordType = 10;
constexpr int kRecordTypeMask = 0x7F;  // the top bit of the high byte is a flag, not part of the type
constexpr size_t kRecordHeaderBytes = 4;   // the type word and the count of data words

uint8_t LowByte(uint16_t c) { return static_cast<uint8_t>(c & 0xFF); }

// The icon directory's first four bytes: reserved 0, then type 1 or 2.
uint16_t IconAnswerFromHeader(FIReader *r) {
    uint16_t b0 = FIGetByte(r), b1 = FIGetByte(r), b2 = FIGetByte(r), b3 = FIGetByte(r);
    if (b0 != 0 || b1 != 0 || b3 != 0) return 0;
    if (b2 == kIconResourceType) return kIconId;
    if (b2 == kCursorResourceType) return kCursorId;
    return 0;
}

bool ReadLE32At(FIReader *r, uint32_t offset, uint32_t *value) {
    return FIReaderSeek(r, offset, IOSEEK_SET) == 0 && fiio::ReadLE32(r, value) == 0;
}

bool IsAcceptedXwdByte(const XwdField &field, uint16_t c) {
    for (int i = 0; i < field.acceptedCount; ++i) {
        if (c == field.accepted[i]) return true;
    }
    return false;
}

bool IsNetpbmSpace(uint8_t c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// Takes the comment line whose "#" was just read, up to and including its LF.
bool SkipCommentLine(FIReader *r) {
    for (uint32_t count = 1;; ++count) {
        uint8_t c = LowByte(FIGetByte(r));
        if (count >= kCommentLimit) return false;
        if (c == '\n') return true;
    }
}

uint16_t NetpbmAnswer(uint8_t kind) {
    switch (kind) {
        case '1': case '4': return kBitmapId;
        case '2': case '5': return kGraymapId;
        case '3': case '6': return kPixmapId;
        default: return 0;
    }
}

// Reads one record header, marks its type and steps over its data. The
// header is read as a field of its own: the count of a text file's bytes
// sends the next record thousands of bytes on, where a window's worth
// would come in for its four bytes.
bool MarkRecord(FIReader *r, bool marks[]) {
    std::array<uint8_t, kRecordHeaderBytes> header{};
    if (!FIReadFewAt(r, FIReaderTell(r), header)) return false;
    const uint16_t word = FILoad16(header, 0, false);
    const uint16_t count = FILoad16(header, 2, false);
    int type = (word >> 8) & kRecordTypeMask;
    if (type < kFirstRecordType || type > kLastRecordType) return false;
    marks[type - kFirstRecordType] = true;
    // A failed seek shows up as the end of data at the next read.
    FIReaderSeek(r, static_cast<uint32_t>(count) * 2u, IOSEEK_CUR);
    return true;
}

}  // namespace

uint16_t FICheckIconResource(FIReader *reader) {
    if (FIReaderSeek(reader, 0, IOSEEK_SET) != 0) return 0;
    uint16_t answer = IconAnswerFromHeader(reader);
    if (answer == 0) return 0;
    uint32_t imageOffset = 0, headerSize = 0;
    if (!ReadLE32At(reader, kFirstImageOffsetField, &imageOffset)) return 0;
    if (!ReadLE32At(reader, imageOffset, &headerSize)) return 0;
    return headerSize == kBitmapInfoHeaderSize ? answer : 0;
}

uint16_t FICheckXwd(FIReader *reader) {
    for (const XwdField &field : kXwdFields) {
        if (FIReaderSeek(reader, field.offset, IOSEEK_SET) != 0) return 0;
        if (!IsAcceptedXwdByte(field, FIGetByte(reader))) return 0;
    }
    return kXwdId;
}

uint16_t FICheckNetpbm(FIReader *reader) {
    if (FIReaderSeek(reader, 0, IOSEEK_SET) != 0) return 0;
    if (LowByte(FIGetByte(reader)) != 'P') return 0;
    uint16_t answer = NetpbmAnswer(LowByte(FIGetByte(reader)));
    if (answer == 0) return 0;
    uint8_t c = LowByte(FIGetByte(reader));
    if (!IsNetpbmSpace(c)) return 0;
    // End of data reads as 0xFF, which is no white space, so this ends.
    while (IsNetpbmSpace(c)) c = LowByte(FIGetByte(reader));
    while (c == '#') {
        if (!SkipCommentLine(reader)) return 0;
        c = LowByte(FIGetByte(reader));
    }
    return c >= '0' && c <= '9' ? answer : 0;
}

uint16_t FICheckRecordTriple(FIReader *reader) {
    if (FIReaderSeek(reader, 0, IOSEEK_SET) != 0) return 0;
    bool marks[kLastRecordType - kFirstRecordType + 1] = {};
    for (int i = 0; i < kRecordsChecked; ++i) {
        if (!MarkRecord(reader, marks)) return 0;
    }
    for (bool seen : marks) {
        if (!seen) return 0;
    }
    return kRecordTripleId;
}
