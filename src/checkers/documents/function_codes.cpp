// Headerless word-processor documents made of text and function codes.
//
// Text bytes are below 0xBC; every byte from 0xBC up is a function code whose
// shape its byte decides: a fixed group closed by a repeat of the code byte,
// a run up to the next code byte of the same value, an opening and closing
// pair, or (in the second dialect only) a block framed by a 32-bit length.
// The scan walks the first codes of the file, rejects it at the first code of
// the wrong shape, adds up evidence and notes which dialect each code points
// to. Two dialects exist: 1023 and the later 1035, whose codes are partly
// longer and partly new.
#include "checkers/documents/function_codes.h"

#include <array>
#include <initializer_list>
#include <iterator>

#include "checkers/checkers.h"
#include "io/head_scan.h"
#include "io/primitives.h"
#include "io/window_skip.h"

namespace {

constexpr uint16_t kFirstDialect = 1023;
constexpr uint16_t kSecondDialect = 1035;

constexpr uint16_t kScanLimit = 3072;       // nominal bytes the scan may consume
constexpr uint16_t kCountCeiling = 0xFFFF;  // the scan count saturates here instead of wrapping
constexpr int16_t kDecidingScore = 6;
constexpr uint32_t kFramedLengthLimit = 3072;  // a framed block is shorter than this

constexpr uint16_t kFirstCode = 0xBC;  // bytes below are text
// The code bytes as two classes: 0xBC to 0xBF, and 0xC0 to 0xFF.
constexpr FIByteClass kCodeBytes[] = {{0xBC, 0x03}, {0xC0, 0x3F}};
constexpr bool CodeClassesAreTheCodes() {
    for (unsigned b = 0; b < 0x100; ++b)
        if (FIInAnyByteClass(uint8_t(b), kCodeBytes) != (b >= kFirstCode)) return false;
    return true;
}
static_assert(CodeClassesAreTheCodes(), "the classes are the bytes from the first code up");
constexpr size_t kCodeCount = 0x100 - kFirstCode;

constexpr int16_t kPairScore = 10;    // a closed pair, or a framed block
constexpr int16_t kLongRunScore = 2;  // D7 and DC runs, a complete E9 group
constexpr int16_t kRunOverflowPenalty = 2;
constexpr uint16_t kMinRunBytes = 7;  // read after a D7 or DC code, its closing byte included
constexpr uint16_t kE2SearchLimit = 16;
constexpr uint16_t kE2Body = 6;      // fixed part of an E2 opening
constexpr uint32_t kE2Counted = 3;   // the closing pair of an E2 opening
constexpr uint16_t kD1CloseBody = 2;  // between the FF that closes a D1 group and its D1
constexpr uint8_t kAllOnes = 0xFF;

// Bits that remember the opening code of a pair until its closing code.
constexpr uint8_t kOpenD2 = 0x01;
constexpr uint8_t kOpenE2 = 0x02;
constexpr uint8_t kOpenD1 = 0x04;
constexpr uint8_t kOpenF2 = 0x08;

enum class Kind : uint8_t {
    Reject,      // never valid in either dialect
    Single,      // one byte, nothing else
    Fixed,       // code, body, code
    TwoLength,   // a short body in the first dialect, a longer one in the second
    Framed,      // only valid with a framed block
    C9, DF, D1, E2,  // a framed block or a shape of their own
    LongRun,     // D7, DC: a run of at least six bytes
    MarkRun,     // ED: a run of the first dialect
    E9, EA,
    D2, F2, FF,  // pairs
    Pad,         // BC, BD: two bytes, scoring when the second repeats the code
};

// How a fixed group earns its point.
enum class Bonus : uint8_t { None, Always, SecondBodyBelowFour, BodyDiffersFromCode };

// Which dialect a fixed group points to, and whether the other one forbids it.
enum class Dialect : uint8_t { None, FirstOnly, SecondOnly, Second };

struct CodeRule {
    Kind kind = Kind::Reject;
    uint8_t body = 0;      // fixed body, or the short body of a two-length code
    uint8_t longBody = 0;  // the second dialect's body of a two-length code
    uint8_t counted = 0;   // what a two-length code adds to the scan count
    int8_t score = 0;      // what a two-length code scores
    Bonus bonus = Bonus::None;
    Dialect dialect = Dialect::None;
};

constexpr CodeRule FixedRule(uint8_t body, Bonus bonus, Dialect dialect = Dialect::None) {
    CodeRule r;
    r.kind = Kind::Fixed;
    r.body = body;
    r.bonus = bonus;
    r.dialect = dialect;
    return r;
}

constexpr CodeRule TwoLengthRule(uint8_t shortBody, uint8_t longBody, uint8_t counted, int8_t score) {
    CodeRule r;
    r.kind = Kind::TwoLength;
    r.body = shortBody;
    r.longBody = longBody;
    r.counted = counted;
    r.score = score;
    return r;
}

constexpr CodeRule KindRule(Kind kind) {
    CodeRule r;
    r.kind = kind;
    return r;
}

constexpr std::array<CodeRule, kCodeCount> BuildRules() {
    std::array<CodeRule, kCodeCount> t{};
    auto set = [&t](std::initializer_list<uint8_t> codes, CodeRule rule) {
        for (uint8_t c : codes) t[c - kFirstCode] = rule;
    };
    set({0xC1, 0xC6, 0xD3, 0xD4, 0xD5, 0xD9, 0xDB, 0xE0}, FixedRule(2, Bonus::None));
    set({0xDA}, FixedRule(2, Bonus::SecondBodyBelowFour));
    set({0xCD, 0xCF, 0xE1, 0xE7, 0xE8}, FixedRule(1, Bonus::BodyDiffersFromCode));
    set({0xC7, 0xCB, 0xD0, 0xD6, 0xF0}, FixedRule(4, Bonus::Always));
    set({0xC8}, FixedRule(6, Bonus::Always));
    set({0xE6}, FixedRule(9, Bonus::Always));
    set({0xEF}, FixedRule(16, Bonus::Always));
    set({0xE5}, FixedRule(21, Bonus::Always));
    set({0xDD}, FixedRule(22, Bonus::Always));
    set({0xEB}, FixedRule(30, Bonus::Always));
    set({0xEE}, FixedRule(42, Bonus::Always));
    set({0xF1}, FixedRule(104, Bonus::Always));
    set({0xE3}, FixedRule(148, Bonus::Always));
    set({0xD8}, FixedRule(2, Bonus::Always, Dialect::FirstOnly));
    set({0xF4, 0xF7, 0xF8, 0xFB}, FixedRule(2, Bonus::Always, Dialect::SecondOnly));
    set({0xF9}, FixedRule(6, Bonus::Always, Dialect::Second));

    set({0xC2, 0xCA}, TwoLengthRule(1, 2, 3, 1));
    set({0xEC}, TwoLengthRule(2, 3, 4, 1));
    set({0xCC, 0xCE, 0xDE}, TwoLengthRule(2, 4, 4, 2));
    set({0xE4}, TwoLengthRule(4, 5, 6, 1));
    set({0xC0, 0xC5}, TwoLengthRule(4, 8, 6, 2));
    set({0xC3, 0xC4}, TwoLengthRule(3, 5, 7, 2));
    set({0xF3}, TwoLengthRule(98, 194, 100, 1));

    set({0xF5, 0xFA, 0xFE}, KindRule(Kind::Framed));
    set({0xC9}, KindRule(Kind::C9));
    set({0xDF}, KindRule(Kind::DF));
    set({0xD1}, KindRule(Kind::D1));
    set({0xE2}, KindRule(Kind::E2));
    set({0xD7, 0xDC}, KindRule(Kind::LongRun));
    set({0xED}, KindRule(Kind::MarkRun));
    set({0xE9}, KindRule(Kind::E9));
    set({0xEA}, KindRule(Kind::EA));
    set({0xD2}, KindRule(Kind::D2));
    set({0xF2}, KindRule(Kind::F2));
    set({0xFF}, KindRule(Kind::FF));
    set({0xBC, 0xBD}, KindRule(Kind::Pad));
    set({0xBE, 0xBF}, KindRule(Kind::Single));
    set({0xF6, 0xFC, 0xFD}, KindRule(Kind::Reject));
    return t;
}

constexpr std::array<CodeRule, kCodeCount> kRules = BuildRules();

// The C9 group of the first dialect.
constexpr uint8_t kC9Body = 40;
constexpr uint16_t kC9Counted = 42;
constexpr int16_t kC9Score = 5;

// The E9 group: six body bytes and a closing E9, or a run to the next E9.
constexpr uint16_t kE9Body = 6;
constexpr uint32_t kE9GroupLength = 8;

// C4 with a high first body byte is a short group of its own.
constexpr uint16_t kC4EscapeFrom = 0x80;
constexpr uint16_t kC4EscapeBody = 3;
constexpr uint16_t kC3LowSelector = 4;  // a first body byte below this scores more
constexpr uint16_t kDaLowSelector = 4;  // a DA group scores when its second body byte is below this
constexpr uint32_t kCodeAndClose = 2;   // a fixed group counts its code byte and closing byte too
constexpr int16_t kC3LowBonus = 2;

// Bytes after a DC run that confirm it.
bool IsDcConfirmation(uint16_t c) { return c == 0x0B || c == 0x0C || c == 0xAF || c == 0xB0; }

struct Scan {
    FIReader *reader;
    uint16_t count = 0;
    int16_t score = 0;
    bool firstDialect = false;
    bool secondDialect = false;
    uint8_t open = 0;

    explicit Scan(FIReader *r) : reader(r) {}

    void Count(uint32_t n) { count = n >= uint32_t(kCountCeiling - count) ? kCountCeiling : uint16_t(count + n); }
    void EndScan() { count = kScanLimit; }
    bool PastLimit() const { return count > kScanLimit; }
    uint16_t Get() { return FIGetByte(reader); }
    bool Skip(uint16_t n) { return FISkipBytes(reader, n) == 0; }
    bool Closes(uint8_t code) { return Get() == code; }
    void First(int16_t points) {
        score = int16_t(score + points);
        firstDialect = true;
    }
    void Second(int16_t points) {
        score = int16_t(score + points);
        secondDialect = true;
    }
};

// Reads the body bytes of a code one at a time; false at end of data.
bool ReadBody(Scan &s, uint16_t *bytes, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) {
        bytes[i] = s.Get();
        if (bytes[i] == kEndOfData) return false;
    }
    return true;
}

bool HandleFixed(Scan &s, uint8_t code, const CodeRule &rule) {
    if (rule.dialect == Dialect::FirstOnly && s.secondDialect) return false;
    if (rule.dialect == Dialect::SecondOnly && s.firstDialect) return false;
    uint16_t lead[2] = {0, 0};
    uint16_t examined = rule.body < 2 ? rule.body : 2;
    if (!ReadBody(s, lead, examined) || !s.Skip(uint16_t(rule.body - examined)) || !s.Closes(code)) return false;
    bool earned = rule.bonus == Bonus::Always || (rule.bonus == Bonus::SecondBodyBelowFour && lead[1] < kDaLowSelector) ||
                  (rule.bonus == Bonus::BodyDiffersFromCode && lead[0] != code);
    int16_t points = earned ? 1 : 0;
    if (rule.dialect == Dialect::FirstOnly) {
        s.First(points);
    } else if (rule.dialect == Dialect::None) {
        s.score = int16_t(s.score + points);
    } else {
        s.Second(points);
    }
    s.Count(rule.body + kCodeAndClose);
    return true;
}

// The byte after the short body tells the dialects apart: the code byte
// again closes the short form, anything else continues the long one.
bool HandleTwoLength(Scan &s, uint8_t code, const CodeRule &rule) {
    uint16_t first = s.Get();
    if (first == kEndOfData) return false;
    if (code == 0xC4 && first >= kC4EscapeFrom) return s.Skip(kC4EscapeBody);
    if (!s.Skip(uint16_t(rule.body - 1))) return false;
    uint16_t next = s.Get();
    bool shortForm = next == code;
    if (!shortForm) {
        if (next == kEndOfData || !s.Skip(uint16_t(rule.longBody - rule.body - 1)) || !s.Closes(code)) return false;
    }
    int16_t points = rule.score;
    if (code == 0xC3 && first < kC3LowSelector) points = int16_t(points + kC3LowBonus);
    if (shortForm) {
        s.First(points);
    } else {
        s.Second(points);
    }
    s.Count(rule.counted);
    return true;
}

// Reads up to the next `code`, one count per byte after the first. A run
// that pushes the count past the limit costs two points and ends there.
// Returns the bytes read, the closing one included; 0 at end of data.
uint16_t ReadCountedRun(Scan &s, uint8_t code) {
    uint16_t read = 0;
    for (;;) {
        uint16_t c = s.Get();
        if (c == kEndOfData) return 0;
        ++read;  // the count limit ends a run long before this could wrap
        if (read > 1) {
            s.Count(1);
            if (s.PastLimit()) {
                s.score = int16_t(s.score - kRunOverflowPenalty);
                return read;
            }
        }
        if (c == code) return read;
    }
}

bool HandleLongRun(Scan &s, uint8_t code) {
    if (s.secondDialect) return false;
    uint16_t read = ReadCountedRun(s, code);
    if (read < kMinRunBytes) return false;
    s.First(kLongRunScore);
    if (code != 0xDC) return true;
    uint16_t after = s.Get();
    if (after == kEndOfData) {
        s.EndScan();
    } else if (IsDcConfirmation(after)) {
        s.score = int16_t(s.score + kLongRunScore);
    } else if (after >= kFirstCode) {
        FIUngetByte(s.reader);  // the next code starts here
    }
    return true;
}

bool HandleMarkRun(Scan &s, uint8_t code) {
    if (s.secondDialect) return false;
    if (ReadCountedRun(s, code) == 0) return false;
    s.First(0);
    return true;
}

bool HandleE9(Scan &s) {
    if (!s.Skip(kE9Body)) return false;
    uint16_t c = s.Get();
    if (c == kEndOfData) return false;
    if (c == 0xE9) {
        s.score = int16_t(s.score + kLongRunScore);
        s.Count(kE9GroupLength);
        return true;
    }
    uint32_t length = kE9GroupLength;
    do {
        c = s.Get();
        if (c == kEndOfData) return false;
        if (length < kCountCeiling) ++length;
    } while (c != 0xE9);
    s.Count(length);
    return true;
}

// The first 00 or FF inside the run tells the dialect.
bool HandleEA(Scan &s) {
    bool decided = false;
    for (;;) {
        uint16_t c = s.Get();
        if (c == kEndOfData) return false;
        if (c == 0xEA) return true;
        if (!decided && (c == 0x00 || c == kAllOnes)) {
            decided = true;
            if (c == 0x00) {
                s.First(0);
            } else {
                s.Second(kLongRunScore);
            }
        }
        s.Count(1);
        if (s.PastLimit()) return true;
    }
}

bool HandleFramedOnly(Scan &s) {
    if (!FIMatchSizedBlock(s.reader)) return false;
    s.Second(kPairScore);
    return true;
}

bool HandleC9(Scan &s) {
    if (FIMatchSizedBlock(s.reader)) {
        s.Second(kPairScore);
        return true;
    }
    if (!s.Skip(kC9Body) || !s.Closes(0xC9)) return false;
    s.First(kC9Score);
    s.Count(kC9Counted);
    return true;
}

bool HandleDF(Scan &s) {
    if (FIMatchSizedBlock(s.reader)) {
        s.Second(kPairScore);
        return true;
    }
    return HandleMarkRun(s, 0xDF);
}

bool HandleD2(Scan &s) {
    if (s.secondDialect) return false;
    if (s.open & kOpenD2) {
        s.open &= uint8_t(~kOpenD2);
        s.First(kPairScore);
        return true;
    }
    s.open |= kOpenD2;
    uint16_t body[5];
    return ReadBody(s, body, std::size(body)) && body[2] == kAllOnes;
}

bool HandleF2(Scan &s) {
    if (s.secondDialect) return false;
    if (s.open & kOpenF2) {
        s.open &= uint8_t(~kOpenF2);
        s.First(kPairScore);
        return true;
    }
    s.open |= kOpenF2;
    uint16_t body[4];
    return ReadBody(s, body, std::size(body)) && body[3] == 0x00;
}

enum class Search { Found, EndsScan, Rejected };

// Searches for the FF that ends the variable part of an E2 opening. A search
// that finds none within its first bytes, or runs into the count limit,
// ends the scan instead.
Search FindE2Terminator(Scan &s) {
    for (uint16_t searched = 1;; ++searched) {
        uint16_t c = s.Get();
        if (c == kEndOfData) return Search::Rejected;
        if (s.count >= kScanLimit || searched >= kE2SearchLimit) {
            s.EndScan();
            return Search::EndsScan;
        }
        s.Count(1);
        if (c == kAllOnes) return Search::Found;
    }
}

bool HandleE2(Scan &s) {
    if (s.open & kOpenE2) {
        s.open &= uint8_t(~kOpenE2);
        s.First(kPairScore);
        return true;
    }
    s.open |= kOpenE2;
    if (FIMatchSizedBlock(s.reader)) {
        s.Second(kPairScore);
        return true;
    }
    if (!s.Skip(kE2Body)) return false;
    uint16_t c = s.Get();
    if (c == kEndOfData) return false;
    if (c != kAllOnes) {
        Search found = FindE2Terminator(s);
        if (found != Search::Found) return found == Search::EndsScan;
    }
    uint16_t x[2];
    if (!ReadBody(s, x, 2) || x[1] < x[0]) return false;
    s.Count(kE2Counted);
    return true;
}

bool HandleD1(Scan &s) {
    if (FIMatchSizedBlock(s.reader)) {
        s.open &= uint8_t(~kOpenD1);
        s.Second(kPairScore);
        return true;
    }
    s.open |= kOpenD1;
    uint16_t body[6];
    if (!ReadBody(s, body, std::size(body)) || body[2] != kAllOnes || body[3] != kAllOnes) return false;
    if (body[4] != kAllOnes) return true;  // the group stays open until an FF code
    if (s.Get() == kEndOfData || !s.Closes(0xD1)) return false;
    s.open &= uint8_t(~kOpenD1);
    return true;
}

// FF closes an open D1 group; without one it marks the end of what the
// scan can read as codes.
bool HandleFF(Scan &s) {
    if (!(s.open & kOpenD1)) {
        s.EndScan();
        return true;
    }
    s.open &= uint8_t(~kOpenD1);
    if (!s.Skip(kD1CloseBody) || !s.Closes(0xD1)) return false;
    s.First(kPairScore);
    return true;
}

bool HandlePad(Scan &s, uint8_t code) {
    if (s.Get() == kEndOfData) {
        s.EndScan();
        return true;
    }
    if (s.Get() == code) s.score = int16_t(s.score + 1);
    return true;
}

// Handles one code byte; false rejects the file.
bool HandleCode(Scan &s, uint8_t code) {
    const CodeRule &rule = kRules[code - kFirstCode];
    switch (rule.kind) {
        case Kind::Reject: return false;
        case Kind::Single: return true;
        case Kind::Fixed: return HandleFixed(s, code, rule);
        case Kind::TwoLength: return HandleTwoLength(s, code, rule);
        case Kind::Framed: return HandleFramedOnly(s);
        case Kind::C9: return HandleC9(s);
        case Kind::DF: return HandleDF(s);
        case Kind::D1: return HandleD1(s);
        case Kind::E2: return HandleE2(s);
        case Kind::LongRun: return HandleLongRun(s, code);
        case Kind::MarkRun: return HandleMarkRun(s, code);
        case Kind::E9: return HandleE9(s);
        case Kind::EA: return HandleEA(s);
        case Kind::D2: return HandleD2(s);
        case Kind::F2: return HandleF2(s);
        case Kind::FF: return HandleFF(s);
        case Kind::Pad: return HandlePad(s, code);
    }
    return false;
}

uint16_t Decide(const Scan &s) {
    if (s.score < kDecidingScore) return 0;
    if (!s.secondDialect) return kFirstDialect;
    return s.firstDialect ? 0 : kSecondDialect;
}

}  // namespace

bool FIMatchSizedBlock(FIReader *reader) {
    uint32_t start = FIReaderTell(reader);
    uint32_t length = 0;
    if (FIReadBE32(reader, &length) == 0 && length > 0 && length < kFramedLengthLimit &&
        FIReaderSeek(reader, length, IOSEEK_CUR) == 0) {
        uint32_t trailing = 0;
        if (FIReadBE32(reader, &trailing) == 0 && trailing == length) return true;
    }
    FIReaderSeek(reader, start, IOSEEK_SET);
    return false;
}

uint16_t FICheckFunctionCodes(FIReader *reader) {
    if (FIReaderSeek(reader, 0, IOSEEK_SET) != 0) return 0;
    // Plain text all the way to the scan limit scores nothing.
    if (FIHeadLacksBytesFrom(reader, kScanLimit, uint8_t(kFirstCode))) return 0;
    Scan s(reader);
    while (s.count < kScanLimit) {
        // Text up to the next code only counts: in one step while it lies in the window.
        uint16_t text = FISkipInWindowUntil<kCodeBytes>(reader, uint16_t(kScanLimit - s.count));
        if (text != 0) {
            s.Count(text);
            continue;
        }
        uint16_t c = s.Get();
        if (c == kEndOfData) break;  // between codes: decide on what was gathered
        if (c < kFirstCode) {
            s.Count(1);
            continue;
        }
        if (!HandleCode(s, uint8_t(c))) return 0;
        if (s.score >= kDecidingScore) s.EndScan();
    }
    return Decide(s);
}
