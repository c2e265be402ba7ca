// Text that sets the top bit of the last letter of each word, and writes
// space, carriage return and line feed as 0xA0, 0x8D and 0x8A (1003). The
// first kilobyte is judged line by line: a line counts when it shows top-bit
// word ends, no other top-bit bytes, and no plain letter before a space.
#include <cstdint>
#include <cstring>

#include "checkers/checkers.h"
#include "io/byte_classes.h"
#include "io/head_scan.h"
#include "io/positioned.h"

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

// A good line needs a mark, so four good lines need four marks. A mark is a
// top-bit byte (not one of the three soft codes) that is followed by
// something that can end a word, or sits between ESC and 0x1C. Counting
// the places where that can hold, over the head held in memory, rejects
// ordinary text (UTF-8 included) without walking it line by line.
constexpr uint32_t kFirstExamined = 2;

bool MayEndWord(uint8_t next) {
    return next == kSpace || next == 0xA0 || next == 0x0F || next == 0x1E || next == kCR || next == 0x8D;
}

bool IsMarkCandidate(uint8_t before, uint8_t c, bool hasNext, uint8_t next) {
    bool topBit = c >= kTopBit && c != 0xA0 && c != 0x8D && c != 0x8A;
    return topBit && ((hasNext && MayEndWord(next)) || before == kEsc);
}

uint32_t CountMarkCandidates(const uint8_t *p, uint32_t length) {
    uint32_t end = length < kLastExamined + 1 ? length : kLastExamined + 1;  // examined: [2, end)
    uint32_t i = kFirstExamined, count = 0;
#if FI_SCAN_IN_LANES
    using namespace fiscan;
    Lanes tally = Splat(0);
    // Sixteen places at a time while the byte after the last one is data.
    for (; i + kLanes <= end && i + kLanes < length; i += kLanes) {
        Lanes c, next, before;
        std::memcpy(&c, p + i, kLanes);
        std::memcpy(&next, p + i + 1, kLanes);
        std::memcpy(&before, p + i - 1, kLanes);
        Lanes top = (Lanes)(c > Splat(uint8_t(kTopBit - 1))) & (Lanes)(c != Splat(0xA0)) &
                    (Lanes)(c != Splat(0x8D)) & (Lanes)(c != Splat(0x8A));
        Lanes ends = (Lanes)(next == Splat(uint8_t(kSpace))) | (Lanes)(next == Splat(0xA0)) |
                     (Lanes)(next == Splat(0x0F)) | (Lanes)(next == Splat(0x1E)) |
                     (Lanes)(next == Splat(uint8_t(kCR))) | (Lanes)(next == Splat(0x8D));
        Lanes esc = (Lanes)(before == Splat(uint8_t(kEsc)));
        tally += top & (ends | esc) & Splat(1);
    }
    for (size_t k = 0; k < kLanes; ++k) count += tally[k];
#endif
    for (; i < end; ++i) count += IsMarkCandidate(p[i - 1], p[i], i + 1 < length, i + 1 < length ? p[i + 1] : 0);
    return count;
}

// A line is judged where a CR LF (soft or plain) ends it, and the last one
// where the examined bytes end: four good lines need three such ends, with
// the CR at an examined offset.
constexpr uint32_t kLineEndsNeeded = uint32_t(kGoodLinesNeeded) - 1;

// CR and its soft form, 0x0D and 0x8D, are one class; the search jumps from
// one to the next, and stops once enough ends are found.
constexpr FIByteClass kLineEndOpeners[] = {{0x8D, 0x80}};
static_assert(FIInByteClass(kCR, kLineEndOpeners[0]) && FIInByteClass(0x8D, kLineEndOpeners[0]), "CR, plain and soft");

bool IsLineFeed(uint8_t b) { return b == kLF || b == 0x8A; }

// Whether the line ends with their CR at an examined offset reach `needed`.
bool LineEndsReach(const uint8_t *p, uint32_t length, uint32_t needed) {
    uint32_t end = length < kLastExamined + 1 ? length : kLastExamined + 1;  // CR at [2, end), LF after it
    uint32_t count = 0;
    for (uint32_t i = kFirstExamined; i < end && count < needed; ++i) {
        i += uint32_t(FIFindInByteClasses<kLineEndOpeners>(p + i, end - i));
        if (i >= end) break;
        count += i + 1 < length && IsLineFeed(p[i + 1]);
    }
    return count >= needed;
}

bool TooFewPossibleMarks(FIReader *r) {
    // Every mark is a byte of 0x80 or more, which plain text has none of.
    if (FIHeadAllPlain(r, kLastExamined + 1)) return true;
    uint32_t length = 0;
    const uint8_t *head = FIHeadCacheView(r, kLastExamined + 2, &length);
    return head != nullptr && (!LineEndsReach(head, length, kLineEndsNeeded) ||
                               CountMarkCandidates(head, length) < uint32_t(kGoodLinesNeeded));
}

}  // namespace

uint16_t FICheckHighBitText(FIReader *r) {
    if (!fiio::SeekTo(r, 0)) return 0;
    if (TooFewPossibleMarks(r)) return 0;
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
