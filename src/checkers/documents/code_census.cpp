// Three headerless document formats told apart by the control-code patterns
// embedded in their text: line-break triples (1022), plus-prefixed codes
// (1034), and two-letter codes after 0xAE (1033). The first 4096 bytes are
// counted once and the dominant kind wins.
#include <cstdint>
#include <initializer_list>
#include <span>

#include "checkers/checkers.h"
#include "io/head_scan.h"
#include "io/positioned.h"

namespace {

constexpr uint16_t kIdLineBreaks = 1022;
constexpr uint16_t kIdLetterCodes = 1033;
constexpr uint16_t kIdPlusCodes = 1034;

constexpr int16_t kExamineLimit = 4096;
constexpr uint16_t kPlus = 0x2B;
constexpr uint16_t kLeadingPlusBonus = 30;
constexpr uint16_t kCodeIntroducer = 0xAE;
// Every examined 0xAE may consume the two bytes after it.
constexpr uint32_t kLongestScan = 3 * uint32_t(kExamineLimit) + 1;
static_assert(kLongestScan <= kHeadCacheSize, "the head can hold the longest scan");

constexpr uint16_t kPlusMin = 31;    // plusScore must be above this
constexpr uint16_t kBreakMin = 2;    // breakScore must be above this
constexpr uint16_t kLetterMin = 2;   // letterScore must be above this

constexpr uint16_t Pair(const char (&s)[3]) { return uint16_t((uint8_t(s[0]) << 8) | uint8_t(s[1])); }

// The two-letter codes that follow 0xAE, as big-endian pairs.
constexpr uint16_t kLetterCodes[] = {
    Pair("AL"), Pair("BB"), Pair("BT"), Pair("CO"), Pair("CT"), Pair("DA"), Pair("EC"), Pair("EL"), Pair("FC"),
    Pair("FD"), Pair("FL"), Pair("FM"), Pair("FN"), Pair("FR"), Pair("FS"), Pair("IP"), Pair("JU"), Pair("LB"),
    Pair("LD"), Pair("LL"), Pair("LM"), Pair("LS"), Pair("MD"), Pair("NB"), Pair("NJ"), Pair("NS"), Pair("OF"),
    Pair("PA"), Pair("PG"), Pair("PL"), Pair("PN"), Pair("PS"), Pair("PT"), Pair("RF"), Pair("RH"), Pair("RM"),
    Pair("RT"), Pair("SF"), Pair("SN"), Pair("SP"), Pair("SS"), Pair("TM"), Pair("TP"), Pair("TR"), Pair("TS"),
    Pair("US"), Pair("NF"), Pair("DF"), Pair("UL"),
};
static_assert(sizeof kLetterCodes / sizeof kLetterCodes[0] == 49, "the code list holds 49 codes");

constexpr bool AllCapitalPairs() {
    for (uint16_t code : kLetterCodes)
        if (code >> 8 < 'A' || code >> 8 > 'Z' || (code & 0xFF) < 'A' || (code & 0xFF) > 'Z') return false;
    return true;
}
static_assert(AllCapitalPairs(), "every listed code is two capitals");

constexpr bool IsCapital(int32_t c) { return c >= 'A' && c <= 'Z'; }

bool IsLetterCode(int32_t pair) {
    // Every listed code is two capitals; most pairs after 0xAE are not.
    if (!IsCapital(pair >> 8) || !IsCapital(pair & 0xFF)) return false;
    for (uint16_t code : kLetterCodes) {
        if (code == pair) return true;
    }
    return false;
}

struct Census {
    uint16_t breaks = 0;
    uint16_t plus = 0;
    uint16_t letters = 0;
    bool leadsNonZero = false;
};

// The line-break triples: 0A 0B 52, 0E 0D 0A and 0D 0A 0F.
bool IsBreakTriple(uint16_t before, uint16_t prev, uint16_t cur) {
    return (before == 0x0A && prev == 0x0B && cur == 0x52) || (before == 0x0E && prev == 0x0D && cur == 0x0A) ||
           (before == 0x0D && prev == 0x0A && cur == 0x0F);
}

bool IsPlusCode(uint16_t prev, uint16_t cur) { return prev == kPlus && (cur == 0xD1 || cur == 0xD2 || cur == 0xD4); }

// The census over the file's first bytes, in jumps from one byte that can
// matter to the next. Byte by byte, the first kExamineLimit bytes are
// examined: a line-break triple or a plus code ending at a byte counts, and
// after 0xAE a listed two-letter code is counted and consumed (its letters
// are not examined), while any other pair is examined in turn. Only a
// current byte of a triple or a plus code, or 0xAE, changes a count, so the
// bytes examined between two such places are a plain run of the block. A
// listed code ends a run: the next run starts after its letters, with 0xAE
// as its previous byte. False when the scan needs bytes beyond those held
// (the caller then asks for more).
constexpr uint8_t kActiveBytes[] = {0x52, 0x0A, 0x0F, 0xD1, 0xD2, 0xD4, kCodeIntroducer};

struct Run {
    uint32_t start = 0;          // block position of the run's first examined byte
    uint32_t examinedBefore = 0; // bytes examined before it
    uint16_t previous = 0, beforePrevious = 0;  // the two examined bytes before it

    uint16_t PreviousOf(std::span<const uint8_t> p, uint32_t at) const { return at > start ? p[at - 1] : previous; }
    uint16_t BeforePreviousOf(std::span<const uint8_t> p, uint32_t at) const {
        if (at >= start + 2) return p[at - 2];
        return at == start + 1 ? previous : beforePrevious;
    }
};

bool CountInHead(std::span<const uint8_t> p, bool wholeFile, Census *census) {
    const uint32_t length = uint32_t(p.size());
    if (length == 0) {
        census->leadsNonZero = true;  // as for a first read that meets the end
        return wholeFile;
    }
    if (p[0] == kPlus) census->plus = kLeadingPlusBonus;
    census->leadsNonZero = p[0] != 0;
    Run run;
    uint32_t at = 0;
    for (;;) {
        uint32_t limit = run.start + (uint32_t(kExamineLimit) - run.examinedBefore);
        uint32_t stop = limit < length ? limit : length;
        at += uint32_t(FIFindAnyOf(p.data() + at, stop - at, kActiveBytes));
        if (at >= stop) return stop == limit || wholeFile;
        uint16_t current = p[at], previous = run.PreviousOf(p, at);
        uint16_t beforePrevious = run.BeforePreviousOf(p, at);
        if (IsBreakTriple(beforePrevious, previous, current)) ++census->breaks;
        if (IsPlusCode(previous, current)) ++census->plus;
        if (current == kCodeIntroducer) {
            if (at + 2 >= length) return wholeFile;  // the pair cannot both be read: the scan ends
            if (IsLetterCode((p[at + 1] << 8) | p[at + 2])) {
                ++census->letters;
                uint32_t examined = run.examinedBefore + (at - run.start) + 1;
                if (examined >= uint32_t(kExamineLimit)) return true;
                uint32_t next = at + 3;
                if (next >= length) return wholeFile;
                run = Run{next, examined, current, previous};
                at = next;
                continue;
            }
        }
        ++at;
    }
}

// Every pattern counted needs one of these among the examined bytes: 0x0B,
// 0x0E or 0x0F for a line-break triple, 0xD1, 0xD2 or 0xD4 for a plus code,
// 0xAE for a letter code. Without 0xAE nothing is consumed, so the examined
// bytes are exactly the first kExamineLimit.
constexpr uint8_t kPatternBytes[] = {0x0B, 0x0E, 0x0F, 0xD1, 0xD2, 0xD4, kCodeIntroducer};

// The file's first bytes through the reader, up to a full buffer; how many.
template <size_t N>
uint32_t ReadFirstBytes(FIReader *r, uint8_t (&buffer)[N]) {
    if (!fiio::SeekTo(r, 0)) return 0;
    uint32_t length = 0;
    for (uint16_t c; length < N && (c = FIGetByte(r)) != kEndOfData;) buffer[length++] = uint8_t(c);
    return length;
}

uint16_t Decide(const Census &c) {
    if (c.plus > kPlusMin && c.plus >= c.breaks && c.plus >= c.letters) return kIdPlusCodes;
    if (c.breaks > kBreakMin && c.breaks >= c.plus && c.breaks >= c.letters) return kIdLineBreaks;
    if (c.leadsNonZero && c.letters > kLetterMin && c.letters >= c.plus && c.letters >= c.breaks) return kIdLetterCodes;
    return 0;
}

}  // namespace

uint16_t FICheckCodeCensus(FIReader *r) {
    if (!fiio::SeekTo(r, 0)) return 0;
    if (FIHeadLacksAll(r, kExamineLimit, kPatternBytes)) return 0;
    // The examined bytes usually end at 4096; consumed codes can carry them
    // up to three times as far.
    for (uint32_t want : {uint32_t(kExamineLimit), kLongestScan}) {
        uint32_t length = 0;
        bool wholeFile = false;
        const uint8_t *head = FIHeadCacheView(r, want, &length, &wholeFile);
        if (head == nullptr) break;
        Census census;
        if (CountInHead({head, length}, wholeFile, &census)) return Decide(census);
    }
    // No identification holds the head: the same census over the bytes read
    // here, as many as the longest scan can reach, which it always completes.
    uint8_t bytes[kLongestScan];
    uint32_t length = ReadFirstBytes(r, bytes);
    Census census;
    CountInHead({bytes, length}, length < kLongestScan, &census);
    return Decide(census);
}
