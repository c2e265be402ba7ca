// Text that sets the top bit of the last letter of each word, and writes
// space, carriage return and line feed as 0xA0, 0x8D and 0x8A (1003). The
// first kilobyte is judged line by line: a line counts when it shows top-bit
// word ends, no other top-bit bytes, and no plain letter before a space.
#include <cstdint>

#include "checkers/checkers.h"
#include "checkers/documents/positioned.h"
#include "io/head_scan.h"

namespace {

constexpr uint16_t kIdHighBitText = 1003;
constexpr int kExamineLimit = 1021;  // examined bytes run over offsets 2 to 1022
constexpr int16_t kGoodLinesNeeded = 4;
constexpr uint32_t kLastExamined = 1022;

constexpr uint16_t kSpace = 0x20;
constexpr uint16_t kCR = 0x0D;
constexpr uint16_t kLF = 0x0A;
constexpr uint16_t kEsc = 0x1B;
constexpr uint16_t kEscClose = 0x1C;
constexpr uint16_t kTopBit = 0x80;

// Soft space, soft return and soft line feed read as their plain forms.
uint16_t FIGetFoldedByte(FIReader *r) {
    uint16_t c = FIGetByte(r);
    switch (c) {
        case 0xA0: return kSpace;
        case 0x8D: return kCR;
        case 0x8A: return kLF;
        default: return c;
    }
}

bool IsTopBit(uint16_t c) { return c >= kTopBit && c <= 0xFF; }
bool IsLow(uint16_t c) { return c < kTopBit; }
// Space and the two codes that also end a word.
bool IsWordGap(uint16_t c) { return c == kSpace || c == 0x0F || c == 0x1E; }
bool IsPrintableNonSpace(uint16_t c) { return c >= 0x21 && c <= 0x7F; }

struct Line {
    int16_t marks = 0;
    int16_t stray = 0;
    bool plainWordEnd = false;

    bool Counts() const { return marks != 0 && stray == 0 && !plainWordEnd; }
};

// c[0], c[1] before the examined byte c[2]; c[3], c[4] after it.
void JudgeTopBitByte(uint16_t c[5], Line *line) {
    bool separated = IsWordGap(c[3]) || (c[3] == kCR && c[4] == kLF);
    if (separated) {
        if (c[3] != kCR && (IsWordGap(c[1]) || (IsLow(c[1]) && IsLow(c[0])))) ++line->marks;
    } else if (c[1] == kEsc && c[3] == kEscClose) {
        ++line->marks;
    } else if (c[4] == kSpace) {
        c[2] -= kTopBit;  // a letter inside a word; later steps see it plain
    } else {
        ++line->stray;
    }
}

}  // namespace

uint16_t FICheckHighBitText(FIReader *r) {
    if (!fidoc::SeekTo(r, 0)) return 0;
    // A line counts only with a mark, and marks are top-bit bytes; the
    // folded soft codes are not, so a head without any byte from 0x80 up
    // has no good line.
    if (FIHeadLacksBytesFrom(r, kLastExamined + 1, uint8_t(kTopBit))) return 0;
    uint16_t c[5];
    for (uint16_t &v : c) v = FIGetFoldedByte(r);
    Line line;
    int16_t goodLines = 0;
    for (int i = 0; i < kExamineLimit && c[2] != kEndOfData; ++i) {
        if (IsTopBit(c[2])) JudgeTopBitByte(c, &line);
        if (c[2] == kSpace && IsPrintableNonSpace(c[1])) line.plainWordEnd = true;
        if (c[2] == kCR && c[3] == kLF) {
            if (line.stray > line.marks) return 0;
            if (line.Counts()) ++goodLines;
            line = Line{};
        }
        c[0] = c[1];
        c[1] = c[2];
        c[2] = c[3];
        c[3] = c[4];
        c[4] = FIGetFoldedByte(r);
    }
    if (line.Counts()) ++goodLines;
    return goodLines >= kGoodLinesNeeded ? kIdHighBitText : 0;
}
