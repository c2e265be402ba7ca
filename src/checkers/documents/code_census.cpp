// Three headerless document formats told apart by the control-code patterns
// embedded in their text: line-break triples (1022), plus-prefixed codes
// (1034), and two-letter codes after 0xAE (1033). The first 4096 bytes are
// counted once and the dominant kind wins.
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include "checkers/checkers.h"
#include "io/byte_classes.h"
#include "io/head_cache.h"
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

// The census over the file's first bytes, in jumps from one byte that can
// matter to the next. Byte by byte, the first kExamineLimit bytes are
// examined: a line-break triple or a plus code ending at a byte counts, and
// after 0xAE a listed two-letter code is counted and consumed (its letters
// are not examined), while any other pair is examined in turn.
//
// Consumed codes neither hide a pattern nor make one. A consumed letter is
// a capital, and the only capital in a pattern is the 'R' that ends
// 0A 0B 52, which a consumed 'R' cannot end: the byte before it is 0xAE or
// a capital, not 0x0B. And what the scan sees across a code (0xAE, then the
// byte after the letters) holds 0xAE, which no pattern does; so does the
// place where a scan ends at an 0xAE whose pair runs past the data. The
// patterns counted are thus those lying in the file's bytes that end
// before the examined range does, and that range ends kExamineLimit bytes
// plus two per code consumed into the file.
//
// Each pattern holds exactly one anchor byte, 0x0A or '+': one 0x0A in
// each line-break triple (first in 0A 0B 52, last in 0E 0D 0A, in the
// middle of 0D 0A 0F) and one '+' in a plus code. The scan takes the
// anchors and the 0xAE bytes of a 64-byte block at once, as a mask, and
// walks its bits in order: each anchor counts the patterns it holds its
// place in, each 0xAE is looked at for a code. Between them no byte can
// change a count or the end of the range, and a consumed code's letters
// are capitals, never in the mask, so the walk meets what a byte-by-byte
// walk meets. A block may reach past the end of the range, never past the
// bytes held: the walk ends at its first bit there, as the end moves on
// only at a consumed code, which comes before. False when the scan needs
// bytes beyond those held (the caller then asks for more).
constexpr uint8_t kLineFeed = 0x0A;

constexpr FIByteClass kAnchors[] = {
    {kLineFeed, 0x00},        // 0x0A
    {uint8_t(kPlus), 0x00},   // '+'
    {kCodeIntroducer, 0x00},  // 0xAE
};

bool IsPlusSecond(uint8_t b) { return b == 0xD1 || b == 0xD2 || b == 0xD4; }

// The patterns that hold the anchor at `at`, where they lie whole before
// `stop`.
[[gnu::always_inline]] inline void CountPatternsAt(std::span<const uint8_t> p, uint32_t at, uint32_t stop,
                                                   Census *census) {
    if (p[at] == kPlus) {
        if (at + 1 < stop && IsPlusSecond(p[at + 1])) ++census->plus;
        return;
    }
    if (p[at] != kLineFeed) return;
    bool afterCR = at >= 1 && p[at - 1] == 0x0D;  // 0D 0A: ends 0E 0D 0A or opens 0D 0A 0F
    if (afterCR && at >= 2 && p[at - 2] == 0x0E) ++census->breaks;
    if (afterCR && at + 1 < stop && p[at + 1] == 0x0F) ++census->breaks;
    if (at + 2 < stop && p[at + 1] == 0x0B && p[at + 2] == 0x52) ++census->breaks;
}

// Where the examined range ends: kExamineLimit bytes plus the letters
// consumed, or the end of the bytes held when that comes first.
struct ExaminedRange {
    uint32_t limit;
    uint32_t stop;
};

ExaminedRange RangeAfter(uint32_t consumed, uint32_t length) {
    const uint32_t limit = uint32_t(kExamineLimit) + consumed;
    return {limit, limit < length ? limit : length};
}

// The census, with the mask of a whole block given: built into each form
// of the test (sixteen-byte lanes, 32-byte ones), it runs in that form's
// instructions.
template <uint64_t (*blockBits)(const uint8_t *)>
[[gnu::always_inline]] inline bool CountInHeadWith(std::span<const uint8_t> p, bool wholeFile, Census *census) {
    const uint32_t length = uint32_t(p.size());
    if (length == 0) {
        census->leadsNonZero = true;  // as for a first read that meets the end
        return wholeFile;
    }
    if (p[0] == kPlus) census->plus = kLeadingPlusBonus;
    census->leadsNonZero = p[0] != 0;
    uint32_t consumed = 0;  // letters of the codes consumed so far
    ExaminedRange range = RangeAfter(consumed, length);
    // The bits of the block at `base` in order; the census's answer when
    // one of them ends it.
    auto walk = [&](uint32_t base, uint64_t bits) -> std::optional<bool> {
        for (; bits != 0; bits &= bits - 1) {
            const uint32_t at = base + uint32_t(std::countr_zero(bits));
            if (at >= range.stop) return range.stop == range.limit || wholeFile;
            if (p[at] != kCodeIntroducer) {
                CountPatternsAt(p, at, range.stop, census);
                continue;
            }
            if (at + 2 >= length) return wholeFile;  // the pair cannot both be read: the scan ends
            if (!IsLetterCode((p[at + 1] << 8) | p[at + 2])) continue;
            ++census->letters;
            if (at + 1 >= range.limit) return true;  // 0xAE was the last examined byte
            if (at + 3 >= length) return wholeFile;  // nothing held after the letters
            consumed += 2;
            range = RangeAfter(consumed, length);
        }
        return std::nullopt;
    };
    constexpr uint32_t kBlock = uint32_t(kClassBitsBlock);
    uint32_t base = 0;
    for (; base < range.stop && base + kBlock <= length; base += kBlock)
        if (std::optional<bool> answer = walk(base, blockBits(p.data() + base))) return *answer;
    // The block the bytes held end in, cut short, found class by class.
    if (base < range.stop)
        if (std::optional<bool> answer = walk(base, FIByteClassBitsByFinding<kAnchors>(p.data() + base, length - base)))
            return *answer;
    return range.stop == range.limit || wholeFile;
}

#if FI_SCAN_IN_WIDE_LANES
FI_WIDE_LANES bool CountInHeadWide(std::span<const uint8_t> p, bool wholeFile, Census *census) {
    return CountInHeadWith<fiscan::wide::ByteClassBits<kAnchors>>(p, wholeFile, census);
}
#endif

// The census in the widest lanes this processor has.
bool CountInHead(std::span<const uint8_t> p, bool wholeFile, Census *census) {
#if FI_SCAN_IN_WIDE_LANES
    if (fiscan::UseWideLanes()) return CountInHeadWide(p, wholeFile, census);
#endif
    return CountInHeadWith<FIByteClassBitsNarrow<kAnchors>>(p, wholeFile, census);
}

// Plain text holds no pattern: each needs a byte from 0x0B, 0x0E, 0x0F,
// 0xD1, 0xD2 and 0xD4, and codes need 0xAE, so nothing counts.
// The count would find as much in a moment, but this is known for the
// whole identification once any checker has asked.
bool HeadIsPlainText(FIReader *r) { return FIHeadAllPlain(r, uint32_t(kExamineLimit)); }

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
    if (HeadIsPlainText(r)) return 0;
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
