// Mail messages and vCards, recognised by their first lines.
//
// A mail message is strict about its lines: printable ASCII ended by CR LF,
// as the message formats require on the wire. Among the first lines two must
// be "To:" or "From:" headers. A vCard announces itself on its first line.
#include <optional>
#include <span>

#include "checkers/checkers.h"
#include "io/range_scan.h"
#include "io/window_ahead.h"

namespace {

constexpr uint16_t kMail = 1132;
constexpr uint16_t kVCard = 1141;

constexpr uint16_t kMailLineLimit = 15;      // header lines looked at
constexpr uint16_t kMailColumnLimit = 1000;  // a longer line is cut and goes on as the next one
constexpr uint16_t kHitsNeeded = 2;

constexpr uint16_t kCR = 0x0D;
constexpr uint16_t kLF = 0x0A;
constexpr uint16_t kFirstPrintable = 0x20;
constexpr uint16_t kLastPrintable = 0x7F;  // DEL counts as printable, TAB does not

bool IsPrintable(uint16_t c) { return c >= kFirstPrintable && c <= kLastPrintable; }

// `upper` is an ASCII capital; end of data and every other byte fail.
bool IsLetter(uint16_t c, char upper) { return c == uint16_t(upper) || c == uint16_t(upper - 'A' + 'a'); }

// Takes the bytes after a line's first byte while they continue `rest`, the
// byte that breaks the match included. Returns the bytes taken on the line
// and sets `matched` when the whole keyword was there.
uint16_t TakeKeyword(FIReader *reader, const char *rest, bool *matched) {
    uint16_t taken = 1;
    for (; *rest != '\0'; ++rest) {
        uint16_t c = FIGetByte(reader);
        ++taken;
        if (*rest == ':' ? c != ':' : !IsLetter(c, *rest)) {
            *matched = false;
            return taken;
        }
    }
    *matched = true;
    return taken;
}

// The first byte of a line decides whether a header keyword may follow.
// Returns the column after the keyword test; counts a "To:" or "From:".
uint16_t TestLineKeyword(FIReader *reader, uint16_t first, uint16_t *hits) {
    bool matched = false;
    uint16_t column = 1;
    if (IsLetter(first, 'T')) {
        column = TakeKeyword(reader, "O:", &matched);
    } else if (IsLetter(first, 'F')) {
        column = TakeKeyword(reader, "ROM:", &matched);
    }
    if (matched) ++*hits;
    return column;
}

enum class LineEnd { Finished, Rejected };

// One header line: printable bytes up to CR LF, or a cut at the column limit.
LineEnd ReadMailLine(FIReader *reader, uint16_t *hits) {
    uint16_t column = 0;
    for (;;) {
        uint16_t c = FIGetByte(reader);
        if (!IsPrintable(c)) {
            if (c != kCR || FIGetByte(reader) != kLF || column == 0) return LineEnd::Rejected;
            return LineEnd::Finished;
        }
        column = column == 0 ? TestLineKeyword(reader, c, hits) : uint16_t(column + 1);
        if (column >= kMailColumnLimit) return LineEnd::Finished;
    }
}

bool TakeWord(FIReader *reader, const char *upper) {
    for (; *upper != '\0'; ++upper) {
        if (!IsLetter(FIGetByte(reader), *upper)) return false;
    }
    return true;
}

// Returns the first byte that is not a blank: any number of blanks are
// skipped, so a run is read once, to the end of the file at most (end of
// data is no blank).
uint16_t SkipBlanks(FIReader *reader) {
    uint16_t c = FIGetByte(reader);
    while (c == ' ' || c == '\t') c = FIGetByte(reader);
    return c;
}

// --- The same reading over the reader's window, in place -------------------

// The window's bytes from a position; running past them is told apart from
// a mismatch, and sends the whole test back to the reader.
struct WindowWalk {
    std::span<const uint8_t> bytes;
    size_t at = 0;
    bool Next(uint16_t *c) {
        if (at >= bytes.size()) return false;
        *c = bytes[at++];
        return true;
    }
};

enum class WalkLine { Finished, Rejected, OutOfWindow };

// TakeKeyword over the window.
bool WalkKeyword(WindowWalk &w, const char *rest, bool *matched, uint16_t *taken) {
    *taken = 1;
    for (; *rest != '\0'; ++rest) {
        uint16_t c = 0;
        if (!w.Next(&c)) return false;
        ++*taken;
        if (*rest == ':' ? c != ':' : !IsLetter(c, *rest)) {
            *matched = false;
            return true;
        }
    }
    *matched = true;
    return true;
}

// ReadMailLine over the window: the keyword test on the line's first byte,
// then the printable run to the first byte that is not, or to the cut.
WalkLine WalkMailLine(WindowWalk &w, uint16_t *hits) {
    uint16_t column = 0;
    for (;;) {
        if (column != 0) {
            size_t toCut = kMailColumnLimit - column, left = w.bytes.size() - w.at;
            size_t run = FIFindOutsideRange(w.bytes.data() + w.at, toCut < left ? toCut : left,
                                            uint8_t(kFirstPrintable), uint8_t(kLastPrintable));
            w.at += run;
            if (run == toCut) return WalkLine::Finished;
            column = static_cast<uint16_t>(column + run);
        }
        uint16_t c = 0;
        if (!w.Next(&c)) return WalkLine::OutOfWindow;
        if (!IsPrintable(c)) {
            if (c != kCR) return WalkLine::Rejected;
            uint16_t next = 0;
            if (!w.Next(&next)) return WalkLine::OutOfWindow;
            return next != kLF || column == 0 ? WalkLine::Rejected : WalkLine::Finished;
        }
        if (column != 0) {
            ++column;
        } else {
            bool matched = false;
            column = 1;
            const char *rest = IsLetter(c, 'T') ? "O:" : IsLetter(c, 'F') ? "ROM:" : nullptr;
            if (rest != nullptr && !WalkKeyword(w, rest, &matched, &column)) return WalkLine::OutOfWindow;
            if (matched) ++*hits;
        }
        if (column >= kMailColumnLimit) return WalkLine::Finished;
    }
}

// The mail test over the bytes the reader holds in its window, taking the
// bytes it read when it comes to an answer there; none when it would need a
// byte past them, the reader then untouched.
std::optional<uint16_t> MailHeadersInWindow(FIReader *reader) {
    WindowWalk w{FIWindowAhead(reader)};
    uint16_t hits = 0;
    std::optional<uint16_t> answer;
    for (uint16_t lines = 0; lines < kMailLineLimit && !answer; ++lines) {
        if (hits >= kHitsNeeded) {
            answer = kMail;
            break;
        }
        WalkLine line = WalkMailLine(w, &hits);
        if (line == WalkLine::OutOfWindow) return std::nullopt;
        if (line == WalkLine::Rejected) answer = 0;
    }
    if (!answer) answer = hits >= kHitsNeeded ? kMail : 0;
    FIWindowTake(reader, w.at);
    return answer;
}

}  // namespace

uint16_t FICheckMailHeaders(FIReader *reader) {
    if (FIReaderSeek(reader, 0, IOSEEK_SET) != 0) return 0;
    if (std::optional<uint16_t> answer = MailHeadersInWindow(reader)) return *answer;
    uint16_t hits = 0;
    for (uint16_t lines = 0; lines < kMailLineLimit; ++lines) {
        if (hits >= kHitsNeeded) return kMail;
        if (ReadMailLine(reader, &hits) == LineEnd::Rejected) return 0;
    }
    return hits >= kHitsNeeded ? kMail : 0;
}

uint16_t FICheckVCard(FIReader *reader) {
    if (FIReaderSeek(reader, 0, IOSEEK_SET) != 0) return 0;
    if (!TakeWord(reader, "BEGIN")) return 0;
    if (SkipBlanks(reader) != ':') return 0;
    if (!IsLetter(SkipBlanks(reader), 'V')) return 0;
    if (!TakeWord(reader, "CARD")) return 0;
    return kVCard;
}
