// Documents kept in 128-byte records whose text is followed by a layout
// section: the marker 1A 1A "LAYOUT 000" 0D 0A, 0x1A padding to a record
// boundary, and a layout record whose third byte is the version (1020 for 2
// or less, 1024 above). The section sits at the end, so only the last 40
// records are searched.
#include <cstdint>

#include "checkers/checkers.h"
#include "io/positioned.h"

namespace {

using fiio::SeekBy;
using fiio::SeekTo;

constexpr uint16_t kIdEarlyLayout = 1020;
constexpr uint16_t kIdLateLayout = 1024;
constexpr uint16_t kEarlyLayoutMaxVersion = 2;

constexpr uint32_t kRecordSize = 128;
constexpr uint32_t kToleratedTail = 1;             // one stray byte after the last record
constexpr uint32_t kSearchWindow = 40 * kRecordSize;
constexpr int32_t kToRecordEnd = kRecordSize - 1;  // from a record's start to its last byte
constexpr int32_t kBackBeforePadded = -256;        // scan from 255 bytes before the sampled byte
constexpr uint16_t kPad = 0x1A;
constexpr uint8_t kMarker[] = {0x1A, 0x1A, 'L', 'A', 'Y', 'O', 'U', 'T', ' ', '0', '0', '0', 0x0D, 0x0A};
constexpr size_t kMarkerLength = sizeof kMarker;
constexpr int kVersionIndex = 2;                   // within the layout record

// Where to begin sampling: 40 records before the end of the last whole record.
uint32_t SearchStart(uint32_t length) {
    if (length <= kSearchWindow) return 0;
    return length - length % kRecordSize - kSearchWindow;
}

// Samples the last byte of each record from the reader's position on and
// stops just after the first that is padding. False at the end of the data.
bool FindPaddedRecord(FIReader *r) {
    for (;;) {
        if (!SeekBy(r, kToRecordEnd)) return false;
        uint16_t c = FIGetByte(r);
        if (c == kEndOfData) return false;
        if (c == kPad) return true;
    }
}

// Reads forward to the end of the padding that follows the marker, which is
// on a record boundary. Bytes that break the marker or the padding are not
// looked at again as a possible first marker byte.
bool SkipToLayoutRecord(FIReader *r) {
    size_t matched = 0;
    bool padding = false;
    uint32_t padEnd = 0;
    for (;;) {
        uint16_t c = FIGetByte(r);
        if (c == kEndOfData) return false;
        if (padding) {
            if (c != kPad) {
                padding = false;
                matched = 0;
            } else if (++padEnd % kRecordSize == 0) {
                return true;
            }
        } else if (c == kMarker[matched]) {
            if (++matched == kMarkerLength) {
                padding = true;
                padEnd = FIReaderTell(r);
            }
        } else {
            matched = 0;
        }
    }
}

}  // namespace

uint16_t FICheckLayoutTrailer(FIReader *r) {
    if (FIReaderSeek(r, 0, IOSEEK_END) != 0) return 0;
    const uint32_t length = FIReaderTell(r);
    if (length % kRecordSize > kToleratedTail) return 0;
    if (!SeekTo(r, SearchStart(length)) || !FindPaddedRecord(r)) return 0;
    if (!SeekBy(r, kBackBeforePadded) && !SeekTo(r, 0)) return 0;
    if (!SkipToLayoutRecord(r)) return 0;
    uint16_t record[kVersionIndex + 1];
    for (uint16_t &b : record) {
        b = FIGetByte(r);
        if (b == kEndOfData) return 0;
    }
    return record[kVersionIndex] <= kEarlyLayoutMaxVersion ? kIdEarlyLayout : kIdLateLayout;
}
