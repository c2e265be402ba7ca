// Three headerless document formats told apart by the control-code patterns
// embedded in their text: line-break triples (1022), plus-prefixed codes
// (1034), and two-letter codes after 0xAE (1033). The first 4096 bytes are
// counted once and the dominant kind wins.
#include <cstdint>
#include <initializer_list>

#include "checkers/checkers.h"
#include "checkers/documents/positioned.h"
#include "io/head_scan.h"
#include "io/primitives.h"

namespace {

constexpr uint16_t kIdLineBreaks = 1022;
constexpr uint16_t kIdLetterCodes = 1033;
constexpr uint16_t kIdPlusCodes = 1034;

constexpr int16_t kExamineLimit = 4096;
constexpr uint16_t kPlus = 0x2B;
constexpr uint16_t kLeadingPlusBonus = 30;
constexpr uint16_t kCodeIntroducer = 0xAE;
constexpr int32_t kStepBackOverCode = -2;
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

bool IsLetterCode(int32_t pair) {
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

// The examined bytes come from the reader, or, during an identification,
// straight from the file's head held in memory; the census is the same
// either way.
struct ReaderBytes {
    FIReader *r;

    uint16_t Get() { return FIGetByte(r); }
    int32_t ReadBE16() { return FIReadBE16(r); }
    bool StepBack() { return fidoc::SeekBy(r, kStepBackOverCode); }
};

// The head in memory. A scan that would run past what the head holds is
// abandoned, to be made again over more of the head or through the reader.
struct HeadBytes {
    const uint8_t *p;
    uint32_t length;
    bool wholeFile;
    uint32_t at = 0;
    bool ranOut = false;

    uint16_t Get() {
        if (at < length) return p[at++];
        if (!wholeFile) ranOut = true;
        return kEndOfData;
    }
    int32_t ReadBE16() {
        uint16_t a = Get();
        if (a == kEndOfData) return -1;
        uint16_t b = Get();
        if (b == kEndOfData) return -1;
        return (a << 8) | b;
    }
    bool StepBack() {
        at -= uint32_t(-kStepBackOverCode);
        return true;
    }
};

// After 0xAE: a listed code is consumed and scored; any other pair is put
// back so that its bytes are examined in turn. False when the scan must stop.
template <typename Bytes>
bool TakeLetterCode(Bytes &bytes, Census *census) {
    int32_t pair = bytes.ReadBE16();
    if (pair < 0) return false;
    if (IsLetterCode(pair)) {
        ++census->letters;
        return true;
    }
    return bytes.StepBack();
}

template <typename Bytes>
void Count(Bytes &bytes, Census *census) {
    uint16_t current = bytes.Get();
    uint16_t previous = 0, beforePrevious = 0;
    int16_t remaining = current == kEndOfData ? 0 : kExamineLimit;
    if (current == kPlus) census->plus = kLeadingPlusBonus;
    census->leadsNonZero = current != 0;
    while (remaining > 0) {
        bool goOn = true;
        if (IsBreakTriple(beforePrevious, previous, current)) ++census->breaks;
        if (IsPlusCode(previous, current)) ++census->plus;
        if (current == kCodeIntroducer) goOn = TakeLetterCode(bytes, census);
        beforePrevious = previous;
        previous = current;
        current = bytes.Get();
        if (current == kEndOfData) goOn = false;
        --remaining;
        if (!goOn) break;
    }
}

// Every pattern counted needs one of these among the examined bytes: 0x0B,
// 0x0E or 0x0F for a line-break triple, 0xD1, 0xD2 or 0xD4 for a plus code,
// 0xAE for a letter code. Without 0xAE nothing is consumed, so the examined
// bytes are exactly the first kExamineLimit.
constexpr uint8_t kPatternBytes[] = {0x0B, 0x0E, 0x0F, 0xD1, 0xD2, 0xD4, kCodeIntroducer};

uint16_t Decide(const Census &c) {
    if (c.plus > kPlusMin && c.plus >= c.breaks && c.plus >= c.letters) return kIdPlusCodes;
    if (c.breaks > kBreakMin && c.breaks >= c.plus && c.breaks >= c.letters) return kIdLineBreaks;
    if (c.leadsNonZero && c.letters > kLetterMin && c.letters >= c.plus && c.letters >= c.breaks) return kIdLetterCodes;
    return 0;
}

}  // namespace

uint16_t FICheckCodeCensus(FIReader *r) {
    if (!fidoc::SeekTo(r, 0)) return 0;
    if (FIHeadLacksAll(r, kExamineLimit, kPatternBytes)) return 0;
    // The examined bytes usually end at 4096; consumed codes can carry them
    // up to three times as far.
    for (uint32_t want : {uint32_t(kExamineLimit), kLongestScan}) {
        uint32_t length = 0;
        bool wholeFile = false;
        const uint8_t *head = FIHeadCacheView(r->io, want, &length, &wholeFile);
        if (head == nullptr) break;
        HeadBytes bytes{head, length, wholeFile};
        Census census;
        Count(bytes, &census);
        if (!bytes.ranOut) return Decide(census);
    }
    ReaderBytes bytes{r};
    Census census;
    Count(bytes, &census);
    return Decide(census);
}
