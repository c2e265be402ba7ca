// MacPaint without a MacBinary header: a 512-byte header, then scan lines
// of 72 bytes, each PackBits-coded. The first 11 lines must each expand to
// exactly 72 bytes, and the coding must look like an encoder's: not too many
// two-byte runs, and no long chains of one-byte zero literals (which an
// encoder would have written as a run).
#include "checkers/checkers.h"
#include "io/window_ahead.h"

namespace {

constexpr uint16_t kMacPaintId = 1518;
constexpr uint32_t kHeaderSize = 512;
constexpr int kLinesChecked = 11;
constexpr uint32_t kLineBytes = 72;

constexpr uint16_t kRunHeaderMin = 0x80;    // 0x80..0xFF: one byte repeated 257 - h times
constexpr uint16_t kRunLengthBase = 257;
constexpr uint16_t kTwoByteRunHeader = 0xFF;
constexpr uint16_t kLongestLiteral = 72;    // a literal longer than a line cannot be right
constexpr int kMostTwoByteRuns = 30;
constexpr int kZeroLiteralLimit = 16;       // one-byte zero literals count 2 each: 8 in a row reject

constexpr uint16_t kBomBigEndian = 0xFEFF;
constexpr uint16_t kBomLittleEndian = 0xFFFE;

// Counters that run over the whole image, not per line.
struct EncoderSigns {
    int twoByteRuns = 0;
    int zeroCount = 0;
};

bool StartsWithTextByteOrderMark(FIReader *r) {
    uint16_t a = FIGetByte(r);
    uint16_t b = FIGetByte(r);
    if (a == kEndOfData || b == kEndOfData) return false;
    uint16_t pair = static_cast<uint16_t>((a << 8) | b);
    return pair == kBomBigEndian || pair == kBomLittleEndian;
}

bool SkipLiteralData(FIReader *r, uint16_t count) {
    // Bytes the window holds are taken at once, as the reads would take them.
    if (FIWindowAhead(r).size() >= count) {
        FIWindowTake(r, count);
        return true;
    }
    for (uint16_t i = 0; i < count; ++i) {
        if (FIGetByte(r) == kEndOfData) return false;
    }
    return true;
}

// Decodes one packet, adding its expanded length to *lineBytes.
bool DecodePacket(FIReader *r, EncoderSigns *signs, uint32_t *lineBytes) {
    uint16_t h = FIGetByte(r);
    if (h == kEndOfData) return false;
    if (h >= kRunHeaderMin) {
        if (FIGetByte(r) == kEndOfData) return false;
        *lineBytes += kRunLengthBase - h;
        if (h == kTwoByteRunHeader) ++signs->twoByteRuns;
        signs->zeroCount = 0;
        return true;
    }
    if (h > kLongestLiteral) return false;
    if (h == 0) {
        ++signs->zeroCount;
        uint16_t data = FIGetByte(r);
        if (data == kEndOfData) return false;
        *lineBytes += 1;
        if (data == 0 && ++signs->zeroCount >= kZeroLiteralLimit) return false;
        return true;
    }
    if (!SkipLiteralData(r, h + 1)) return false;
    *lineBytes += h + 1u;
    signs->zeroCount = 0;
    return true;
}

bool DecodeLine(FIReader *r, EncoderSigns *signs) {
    uint32_t lineBytes = 0;
    while (lineBytes < kLineBytes) {
        if (!DecodePacket(r, signs, &lineBytes)) return false;
    }
    return signs->twoByteRuns <= kMostTwoByteRuns && lineBytes == kLineBytes;
}

}  // namespace

uint16_t FICheckMacPaint(FIReader *reader) {
    if (FIReaderSeek(reader, 0, IOSEEK_SET) != 0) return 0;
    if (StartsWithTextByteOrderMark(reader)) return 0;
    if (FIReaderSeek(reader, kHeaderSize, IOSEEK_SET) != 0) return 0;
    EncoderSigns signs;
    for (int line = 0; line < kLinesChecked; ++line) {
        if (!DecodeLine(reader, &signs)) return 0;
    }
    return kMacPaintId;
}
