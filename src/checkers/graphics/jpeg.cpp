// JPEG: progressive or sequential. The table entry has matched FF D8 FF and
// the first marker and left the reader on that marker's length field; from
// there the segments are stepped over until a progressive frame marker or
// the start of scan decides.
#include "checkers/checkers.h"

namespace {

constexpr uint16_t kProgressiveJpegId = 1599;
constexpr uint16_t kSequentialJpegId = 1535;

constexpr uint16_t kMarkerPrefix = 0xFF;
constexpr uint16_t kProgressiveHuffman = 0xC2;     // SOF2
constexpr uint16_t kProgressiveArithmetic = 0xCA;  // SOF10
constexpr uint16_t kStartOfScan = 0xDA;            // SOS
constexpr uint32_t kLengthFieldSize = 2;           // the length counts itself
constexpr uint32_t kMaxReaderPosition = 0xFFFFFFFFu;

// Skips the rest of the segment whose length field comes next.
bool SkipSegment(FIReader *r) {
    uint16_t hi = FIGetByte(r);
    uint16_t lo = FIGetByte(r);
    if (hi == kEndOfData || lo == kEndOfData) return false;
    uint32_t length = (uint32_t{hi} << 8) | lo;
    if (length < kLengthFieldSize) return false;
    uint32_t rest = length - kLengthFieldSize;
    // A position past 4 GiB would wrap back into the file; treat it as the end.
    if (FIReaderTell(r) > kMaxReaderPosition - rest) return false;
    // A seek that fails shows up as the end of data at the next read.
    FIReaderSeek(r, rest, IOSEEK_CUR);
    return true;
}

}  // namespace

uint16_t FICheckJpegMarkers(FIReader *reader) {
    // Each pass reads four bytes at least, so the walk ends at the end of the data.
    for (;;) {
        if (!SkipSegment(reader)) return 0;
        if (FIGetByte(reader) != kMarkerPrefix) return 0;
        uint16_t marker = FIGetByte(reader);
        if (marker == kProgressiveHuffman || marker == kProgressiveArithmetic) return kProgressiveJpegId;
        if (marker == kStartOfScan) return kSequentialJpegId;
    }
}
