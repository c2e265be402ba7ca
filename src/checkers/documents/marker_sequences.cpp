// Word-processor formats confirmed or refined by a short byte sequence at or
// near the start: an escape header (1019), a "|N" ... 0x40 ... "|O" sequence
// in a 100-byte window (1021 from offset 120, 1077 from offset 118), and the
// version of a "WordPro" header (1108, 1145).
#include <cstdint>
#include <span>

#include "checkers/checkers.h"
#include "io/positioned.h"
#include "io/head_scan.h"
#include "io/held_head.h"

namespace {

using fiio::SeekTo;

constexpr uint16_t kIdEscapeHeader = 1019;
constexpr uint16_t kIdPipeSequence120 = 1021;
constexpr uint16_t kIdPipeSequence118 = 1077;
constexpr uint16_t kIdWordProEarly = 1108;
constexpr uint16_t kIdWordProLate = 1145;

constexpr uint8_t kEscapeLead[] = {0x1B, '['};
constexpr uint8_t kEscapeTail[] = {'1', '$', 'K'};
constexpr uint8_t kEscapeFiller = '0';
constexpr uint16_t kLowByteMask = 0xFF;

constexpr uint32_t kPipeStart120 = 120;
constexpr uint32_t kPipeStart118 = 118;
constexpr int kPipeWindow = 100;

constexpr uint32_t kWordProTagOffset = 7;
constexpr uint8_t kWordProEarlyTag[] = {0x0D, 0xFB};
constexpr uint32_t kWordProVersionOffset = 48;
constexpr uint16_t kWordProEarlyMaxVersion = 10;

// Escape-header bytes compare on their low eight bits, so end of data reads
// as 0xFF, which none of them is.
uint8_t NextLowByte(FIReader *r) { return uint8_t(FIGetByte(r) & kLowByteMask); }

template <size_t N>
bool NextLowBytesAre(FIReader *r, const uint8_t (&expected)[N]) {
    for (uint8_t want : expected) {
        if (NextLowByte(r) != want) return false;
    }
    return true;
}

// The states of the pipe-sequence scan: "|N" adjacent, later 0x40, later
// "|O" adjacent.
enum class Pipe { Start, Bar, SawN, SawAt, SecondBar, Done };

Pipe NextPipeState(Pipe state, uint16_t c) {
    switch (state) {
        case Pipe::Start: return c == '|' ? Pipe::Bar : Pipe::Start;
        case Pipe::Bar: return c == 'N' ? Pipe::SawN : Pipe::Start;
        case Pipe::SawN: return c == 0x40 ? Pipe::SawAt : Pipe::SawN;
        case Pipe::SawAt: return c == '|' ? Pipe::SecondBar : Pipe::SawAt;
        case Pipe::SecondBar: return c == 'O' ? Pipe::Done : Pipe::SawAt;
        case Pipe::Done: return Pipe::Done;
    }
    return Pipe::Start;
}

// The head in memory settles most files at once: a window that runs past
// the end of the file, or holds no '|', cannot complete the sequence.
bool PipeWindowHopeless(FIReader *r, uint32_t start) {
    constexpr uint8_t kBar[] = {'|'};
    std::span<const uint8_t> head = FIHeldSpan(r, start + kPipeWindow);
    if (head.data() == nullptr) return false;
    return head.size() < start + kPipeWindow || !FIContainsAnyOf(head.data() + start, kPipeWindow, kBar);
}

// True when all 100 bytes from `start` can be read and complete the sequence.
bool PipeSequenceComplete(FIReader *r, uint32_t start) {
    if (!SeekTo(r, start)) return false;
    if (PipeWindowHopeless(r, start)) return false;
    Pipe state = Pipe::Start;
    for (int i = 0; i < kPipeWindow; ++i) {
        uint16_t c = FIGetByte(r);
        if (c == kEndOfData) return false;
        state = NextPipeState(state, c);
    }
    return state == Pipe::Done;
}

}  // namespace

uint16_t FICheckEscapeHeader(FIReader *r) {
    if (!SeekTo(r, 0) || !NextLowBytesAre(r, kEscapeLead)) return 0;
    // The zeros end at the first other byte; end of data reads as 0xFF.
    uint8_t c = NextLowByte(r);
    while (c == kEscapeFiller) c = NextLowByte(r);
    if (c != kEscapeTail[0]) return 0;
    return NextLowByte(r) == kEscapeTail[1] && NextLowByte(r) == kEscapeTail[2] ? kIdEscapeHeader : 0;
}

uint16_t FICheckPipeSequence120(FIReader *r) {
    return PipeSequenceComplete(r, kPipeStart120) ? kIdPipeSequence120 : 0;
}

uint16_t FICheckPipeSequence118(FIReader *r) {
    return PipeSequenceComplete(r, kPipeStart118) ? kIdPipeSequence118 : 0;
}

uint16_t FICheckWordProHeader(FIReader *r) {
    if (!SeekTo(r, kWordProTagOffset)) return 0;
    if (fiio::NextBytesAre(r, kWordProEarlyTag)) return kIdWordProEarly;
    if (!SeekTo(r, kWordProVersionOffset)) return 0;
    uint16_t version = FIGetByte(r);
    FIGetByte(r);  // byte 49 belongs to the version field but does not decide
    return version > kWordProEarlyMaxVersion ? kIdWordProLate : kIdWordProEarly;
}
