// What every signature table is built from at compile time: the rules its
// entries keep, the assembled byte string, where each entry starts, the
// head of each entry that the driver tests before running it, and the index
// of the entries that each value of the file's first byte leaves in.
//
// The classic table and the extended table are both made by these; the
// tables themselves are only their lists of entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "signature/bytecode.h"
#include "signature/table.h"

namespace fisig {

inline constexpr size_t kEndMarkSize = 2;

// ---------------------------------------------------------------------------
// Invariants

// Every program is a sequence of whole instructions ending with ID or CHECK,
// with EXT at most once and always three characters long.
constexpr bool WellFormed(const Entry &e) {
    size_t i = 0;
    uint8_t last = 0;
    int extCount = 0;
    while (i < e.size) {
        if (e.bytes[i] != kEscape) { last = 0; ++i; continue; }
        if (i + 1 >= e.size) return false;
        uint8_t code = e.bytes[i + 1];
        if (code == kEnd || code == kEndTable) return false;
        if (code == kExt) {
            if (i + 2 >= e.size || e.bytes[i + 2] != kExtensionSize) return false;
            ++extCount;
        }
        size_t len = EscapeLength(&e.bytes[i]);
        if (i + len > e.size) return false;
        last = code;
        i += len;
    }
    return (last == kId || last == kCheck) && extCount <= 1;
}

// The driver finds an entry's end by scanning bytes for FF E0 or FF E1, so
// neither pair may stand anywhere inside an entry, operands included.
constexpr bool FreeOfEndMarks(const Entry &e) {
    for (size_t i = 0; i + 1 < e.size; ++i)
        if (e.bytes[i] == kEscape && (e.bytes[i + 1] == kEnd || e.bytes[i + 1] == kEndTable)) return false;
    return true;
}

// A table line is an Entry, or a line of a table that carries more than its
// program (the extended table's rule lines); ProgramOf gives the program.
constexpr const Entry &ProgramOf(const Entry &e) { return e; }

template <size_t N, class Item>
constexpr bool AllEntriesSound(const Item (&entries)[N]) {
    for (const Item &item : entries)
        if (!WellFormed(ProgramOf(item)) || !FreeOfEndMarks(ProgramOf(item))) return false;
    return true;
}

// The checker ID of an entry that ends with CHECK, else 0.
constexpr uint16_t CheckerOf(const Entry &e) {
    if (e.size < 4 || e.bytes[e.size - 4] != kEscape || e.bytes[e.size - 3] != kCheck) return 0;
    return OperandLe16(e.bytes + e.size - 2);
}

// The format ID of an entry that ends with ID, else 0.
constexpr uint16_t IdOf(const Entry &e) {
    if (e.size < 4 || e.bytes[e.size - 4] != kEscape || e.bytes[e.size - 3] != kId) return 0;
    return OperandLe16(e.bytes + e.size - 2);
}

// ---------------------------------------------------------------------------
// Assembly

template <size_t N, class Item>
constexpr size_t TableSize(const Item (&entries)[N]) {
    size_t n = kEndMarkSize;  // ENDTABLE
    for (const Item &item : entries) n += ProgramOf(item).size + kEndMarkSize;
    return n;
}

template <size_t Size, size_t N, class Item>
constexpr std::array<uint8_t, Size> Assemble(const Item (&entries)[N]) {
    std::array<uint8_t, Size> table{};
    size_t at = 0;
    for (const Item &item : entries) {
        const Entry &e = ProgramOf(item);
        for (size_t i = 0; i < e.size; ++i) table[at++] = e.bytes[i];
        table[at++] = kEscape;
        table[at++] = kEnd;
    }
    table[at++] = kEscape;
    table[at++] = kEndTable;
    return table;
}

// Where each entry begins: what the driver's scan for END would find, worked
// out once at compile time instead of on every identification.
template <size_t N, class Item>
constexpr std::array<uint16_t, N> EntryStarts(const Item (&entries)[N]) {
    std::array<uint16_t, N> starts{};
    size_t at = 0;
    for (size_t i = 0; i < N; ++i) {
        starts[i] = uint16_t(at);
        at += ProgramOf(entries[i]).size + kEndMarkSize;
    }
    return starts;
}

// ---------------------------------------------------------------------------
// Entry heads

// The head of each entry, for the driver's quick rejection of entries that
// cannot match: the reading instructions right after the first positioning
// one, each turned into a test of one byte.
constexpr size_t AddHeadTests(FIEntryHead &head, const Entry &e, size_t at) {
    while (at < e.size && head.tested < kEntryHeadMax) {
        auto add = [&](uint8_t test, uint8_t a, uint8_t b) { head.bytes[head.tested++] = FIHeadByte{test, a, b}; };
        if (e.bytes[at] != kEscape) {
            add(kHeadEquals, e.bytes[at], 0);
            ++at;
            continue;
        }
        const uint8_t *op = e.bytes + at + 2;
        switch (e.bytes[at + 1]) {
            case kEscape: add(kHeadEquals, kEscape, 0); break;
            case kEither: add(kHeadEither, op[0], op[1]); break;
            case kNot: add(kHeadDiffers, op[0], 0); break;
            case kRange:
                for (uint8_t i = 0; i < op[0] && head.tested < kEntryHeadMax; ++i) add(kHeadInRange, op[1], op[2]);
                if (op[0] > kEntryHeadMax) return at;  // the rest of the run is left to the program
                break;
            case kSkip:
                for (uint8_t i = 0; i < op[0] && head.tested < kEntryHeadMax; ++i) add(kHeadAny, 0, 0);
                if (op[0] > kEntryHeadMax) return at;
                break;
            default: return at;  // anything else ends what can be decided up front
        }
        at += EscapeLength(e.bytes + at);
    }
    return at;
}

// How an entry head takes a REWIND followed by SEEK n or by SKIP n.
enum class LeadingMoves {
    kAsTests,     // the SKIP's bytes are tests that pass any byte; a SEEK ends the head
    kAsPosition,  // the tests start at n, as after SEEK n alone
};

// Where a REWIND and a SEEK or SKIP right after it leave the reader, and
// where the instructions after them start; {0, at} when none follows.
// With the file's bytes in hand past n, the REWIND, the SEEK and the
// skipped bytes cannot fail, so the entry fails exactly where the first
// byte refused after them is.
struct Move {
    uint32_t offset;
    size_t next;
};
constexpr Move MoveAfterRewind(const Entry &e, size_t at) {
    if (at + 1 >= e.size || e.bytes[at] != kEscape) return {0, at};
    const uint8_t *op = e.bytes + at + 2;
    if (e.bytes[at + 1] == kSeek) return {OperandLe32(op), at + EscapeLength(e.bytes + at)};
    if (e.bytes[at + 1] == kSkip) return {op[0], at + EscapeLength(e.bytes + at)};
    return {0, at};
}

constexpr FIEntryHead HeadOf(const Entry &e, LeadingMoves moves = LeadingMoves::kAsTests) {
    FIEntryHead head{};
    if (e.size < 2 || e.bytes[0] != kEscape) return head;
    const uint8_t code = e.bytes[1];
    const uint8_t *op = e.bytes + 2;
    head.positionsFirst = code == kRewind || code == kSeek || code == kSeekEnd;
    head.classIdFirst = code == kClsid;
    if (code == kCheck && e.size == EscapeLength(e.bytes)) head.checkerAlone = OperandLe16(op);
    if (code == kExt) {
        head.extensionLength = op[0];
        for (size_t i = 0; i < op[0] && i < kExtensionSize; ++i) head.extension[i] = char(op[1 + i]);
    }
    if (code == kRewind || code == kSeek) {
        head.offset = code == kSeek ? OperandLe32(op) : 0;
        head.lead = code == kSeek ? kLeadSeek : kLeadRewind;
        size_t at = EscapeLength(e.bytes);
        if (code == kRewind && moves == LeadingMoves::kAsPosition) {
            Move move = MoveAfterRewind(e, at);
            if (move.next != at) head.lead = e.bytes[at + 1] == kSeek ? kLeadRewindSeek : kLeadRewindSkip;
            head.offset = move.offset;
            at = move.next;
        }
        AddHeadTests(head, e, at);
        if (head.tested == 0) head.lead = kLeadNone;
    }
    return head;
}

template <size_t N, class Item>
constexpr std::array<FIEntryHead, N> EntryHeads(const Item (&entries)[N],
                                                LeadingMoves moves = LeadingMoves::kAsTests) {
    std::array<FIEntryHead, N> heads{};
    for (size_t i = 0; i < N; ++i) heads[i] = HeadOf(ProgramOf(entries[i]), moves);
    return heads;
}

constexpr bool TestsByteZero(const FIEntryHead &head) { return head.tested > 0 && head.offset == 0; }

template <size_t Words, size_t N>
constexpr FIFirstByteIndexOf<Words> FirstByteIndex(const std::array<FIEntryHead, N> &heads) {
    static_assert((N + 63) / 64 == Words, "one bit per entry");
    FIFirstByteIndexOf<Words> index{};
    for (size_t i = 0; i < N; ++i) {
        uint64_t bit = uint64_t{1} << (i % 64);
        index.every[i / 64] |= bit;
        const FIEntryHead &head = heads[i];
        if (TestsByteZero(head)) index.offsetZero[i / 64] |= bit;
        for (unsigned c = 0; c < 256; ++c)
            if (!TestsByteZero(head) || FIHeadBytePasses(head.bytes[0], uint8_t(c))) index.candidates[c][i / 64] |= bit;
        if (head.classIdFirst) index.classIdFirst[i / 64] |= bit;
        if (head.extensionLength == 0) continue;
        index.extensionFirst[i / 64] |= bit;
        index.extensionStartingWith[uint8_t(head.extension[0])][i / 64] |= bit;
    }
    return index;
}

}  // namespace fisig
