// IGES in its fixed 80-column form: every record carries its section letter
// in column 73 and its sequence number in columns 74-80. The start section
// ("S") must be numbered 1, 2, 3 ... and be followed by the first record of
// the global section ("G" 1), unless the file ends inside it.
#include <span>

#include "checkers/checkers.h"
#include "checkers/graphics/text_lines.h"
#include "io/head_cache.h"
#include "io/held_head.h"

namespace {

constexpr uint16_t kIges = 1569;

constexpr uint16_t kRecordBytes = 80;
constexpr int kLetterColumn = 72;  // byte index of column 73
constexpr int kNumberColumn = 73;  // byte index of column 74
constexpr int kNumberWidth = 7;
constexpr uint16_t kBreakBytes = 2;

constexpr uint8_t kStartSection = 'S';
constexpr uint8_t kGlobalSection = 'G';

bool IsBreakByte(uint8_t c) { return c == '\r' || c == '\n'; }

// How many of the bytes read after a record belong to its line break: CR LF
// and LF CR are one break, a lone CR or LF is one, anything else none.
uint16_t BreakLength(const uint8_t pair[kBreakBytes], uint16_t got) {
    if (got == 0 || !IsBreakByte(pair[0])) return 0;
    if (got == kBreakBytes && IsBreakByte(pair[1]) && pair[1] != pair[0]) return kBreakBytes;
    return 1;
}

// The sequence field, read left to right: a space counts as the digit 0,
// any other byte is taken as its code less "0" without a test, and a NUL
// ends the field.
uint32_t SequenceNumber(const uint8_t *field) {
    uint32_t value = 0;
    for (int i = 0; i < kNumberWidth && field[i] != '\0'; ++i) {
        value *= 10u;
        if (field[i] != ' ') value += static_cast<uint32_t>(field[i]) - '0';
    }
    return value;
}

// The walk answers only when the first record is numbered 1 and belongs to
// the start or the global section. True when the head shows that it is not
// (or that the file is too short to hold it), with the host left where
// reading the record and its line break would have left it.
bool HeadRulesOutFirstRecord(FIReader *reader) {
    std::span<const uint8_t> head = FIHeldSpan(reader, kRecordBytes + kBreakBytes);
    if (head.data() == nullptr) return false;
    // A file shorter than a record is read to its end, and the walk fails.
    uint32_t after = static_cast<uint32_t>(head.size());
    if (head.size() >= kRecordBytes) {
        uint8_t letter = head[kLetterColumn];
        bool mayOpen = letter == kStartSection || letter == kGlobalSection;
        if (mayOpen && SequenceNumber(head.data() + kNumberColumn) == 1) return false;
        auto pairGot = static_cast<uint16_t>(head.size() - kRecordBytes);
        after = kRecordBytes + BreakLength(head.data() + kRecordBytes, pairGot);
    }
    return reader->io->Seek(reader->io, IOSEEK_SET, static_cast<int32_t>(after)) == 0;
}

}  // namespace

bool FIReadCardRecord(FIReader *reader, uint8_t *letter, uint32_t *number) {
    IOObject *io = reader->io;
    uint16_t got = 0;
    const uint8_t *record = FIRawBlock(reader, kRecordBytes, &got);
    if (record == nullptr || got < kRecordBytes) return false;

    uint8_t pair[kBreakBytes] = {0, 0};
    uint16_t pairGot = 0;
    if (FIRawRead(reader, pair, kBreakBytes, &pairGot) != 0) return false;
    if (pairGot > kBreakBytes) pairGot = 0;
    // Give back what does not belong to the break: it starts the next record.
    uint16_t giveBack = static_cast<uint16_t>(pairGot - BreakLength(pair, pairGot));
    if (giveBack != 0) FIRawSeek(io, -static_cast<int32_t>(giveBack), IOSEEK_CUR);

    *letter = record[kLetterColumn];
    *number = SequenceNumber(record + kNumberColumn);
    return true;
}

uint16_t FICheckIgesRecords(FIReader *reader) {
    if (HeadRulesOutFirstRecord(reader)) return 0;
    if (FIRawSeek(reader->io, 0, IOSEEK_SET) != 0) return 0;
    uint8_t letter = 0;
    uint32_t number = 0;
    if (!FIReadCardRecord(reader, &letter, &number)) return 0;

    // Each turn reads a whole record, so the walk ends with the file.
    uint32_t previous = 0;
    while (letter == kStartSection) {
        if (number != previous + 1) return 0;
        previous = number;
        if (!FIReadCardRecord(reader, &letter, &number)) return kIges;
    }
    return letter == kGlobalSection && number == 1 ? kIges : 0;
}
