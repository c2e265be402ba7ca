#include "io/head_cache.h"
#include "io/held_head.h"

#include "io/byte_scan.h"
#include "io/identification.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kHeadSize = kHeadCacheSize;

// Reads from the host whatever part of [0, want) the cache lacks. A host may
// deliver less than asked before its end, so only a read that delivers
// nothing marks the end of the file. False on a host failure, which leaves
// the bytes held so far as they were.
[[gnu::noinline]] bool ReadOn(FIHeadCache &cache, uint32_t want) {
    IOObject *io = cache.io;
    while (!cache.wholeFile && cache.length < want) {
        if (io->Seek(io, IOSEEK_SET, static_cast<int32_t>(cache.length)) != 0) return false;
        uint32_t asked = want - cache.length, got = 0;
        if (io->Read(io, cache.bytes + cache.length, asked, &got) != 0 || got > asked) return false;
        cache.length += got;
        cache.wholeFile = got == 0;
    }
    return true;
}

// The same, with the host asked only when the head lacks some of the bytes.
inline bool Extend(FIHeadCache &cache, uint32_t want) {
    return cache.wholeFile || cache.length >= want || ReadOn(cache, want);
}

}  // namespace

void FIHeadCacheFill(FIHeadCache &cache, uint32_t want) { Extend(cache, want < kHeadSize ? want : kHeadSize); }

FIHeadCache *FIHeadOf(const FIReader *r) { return FIHeldHead(r); }

void FIHeadCacheReset(FIHeadCache &cache, IOObject *io) {
    cache.io = io;
    cache.length = 0;
    cache.wholeFile = false;
    cache.plainRun = 0;
    cache.plainRunEnds = false;
    cache.asciiRun = 0;
    cache.asciiRunEnds = false;
}

namespace {

const uint8_t *View(FIHeadCache &cache, uint32_t want, uint32_t *length, bool *wholeFile) {
    if (want > kHeadSize || !Extend(cache, want)) return nullptr;
    *length = std::min(want, cache.length);
    if (wholeFile != nullptr) *wholeFile = cache.wholeFile && *length == cache.length;
    return cache.bytes;
}

}  // namespace

const uint8_t *FIHeadCacheView(FIHeadCache &cache, uint32_t want, uint32_t *length, bool *wholeFile) {
    return View(cache, want, length, wholeFile);
}

const uint8_t *FIHeadCacheExtendAndHold(FIHeadCache &cache, uint32_t want, uint32_t *length) {
    return View(cache, want, length, nullptr);
}

const uint8_t *FIHeadCacheView(const FIReader *r, uint32_t want, uint32_t *length, bool *wholeFile) {
    FIHeadCache *cache = FIHeldHead(r);
    return cache == nullptr ? nullptr : View(*cache, want, length, wholeFile);
}

bool FIHeadCacheRead(FIHeadCache &cache, uint32_t pos, void *buffer, uint32_t size, uint32_t *got) {
    if (pos > kHeadSize || size > kHeadSize - pos) return false;
    uint32_t length = 0;
    const uint8_t *head = View(cache, pos + size, &length, nullptr);
    if (head == nullptr) return false;
    uint32_t n = pos < length ? length - pos : 0;  // length is at most pos + size
    std::memcpy(buffer, head + pos, n);
    *got = n;
    return true;
}

namespace {

// The top of the printable range: plain text runs to DEL, ASCII text stops
// before it.
constexpr uint8_t kLastPlain = 0x7F;
constexpr uint8_t kLastAscii = 0x7E;
constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kTab = 0x09, kLineFeed = 0x0A, kCarriageReturn = 0x0D;

template <uint8_t kTop>
constexpr bool IsTextByte(uint8_t b) {
    return (b >= kFirstPrintable && b <= kTop) || b == kTab || b == kLineFeed || b == kCarriageReturn;
}
constexpr bool SameAsTheHeadersOwn() {
    for (unsigned b = 0; b < 256; ++b)
        if (IsTextByte<kLastPlain>(uint8_t(b)) != FIIsPlainTextByte(uint8_t(b)) ||
            IsTextByte<kLastAscii>(uint8_t(b)) != FIIsAsciiTextByte(uint8_t(b)))
            return false;
    return true;
}
static_assert(SameAsTheHeadersOwn(), "the runs count the bytes the header names plain and ASCII text");

#if FI_SCAN_IN_LANES
// The lanes whose byte is printable: 0x20 to kTop. As signed bytes, those
// from 0x20 on are above 0x1F (the high bytes are negative); one more is
// added first where DEL, the highest signed value, is to be left out.
template <uint8_t kTop>
fiscan::Lanes PrintableLanes(fiscan::Lanes x) {
    using namespace fiscan;
    static_assert(kTop == 0x7E || kTop == 0x7F, "the printable range ends at DEL or just before it");
    constexpr uint8_t kShift = 0x7F - kTop;
    return (Lanes)((SignedLanes)(x + kShift) > int8_t(kFirstPrintable - 1 + kShift));
}

// The lanes whose byte is printable or a line feed: nearly all of ordinary
// text, tested first.
template <uint8_t kTop>
fiscan::Lanes UsualTextLanes(fiscan::Lanes x) {
    return PrintableLanes<kTop>(x) | (fiscan::Lanes)(x == kLineFeed);
}

// The lanes whose byte is a text byte.
template <uint8_t kTop>
fiscan::Lanes TextLanes(fiscan::Lanes x) {
    using fiscan::Lanes;
    return UsualTextLanes<kTop>(x) | (Lanes)(x == kTab) | (Lanes)(x == kCarriageReturn);
}

inline fiscan::Lanes LoadLanes(const uint8_t *p) {
    fiscan::Lanes x;
    std::memcpy(&x, p, fiscan::kLanes);
    return x;
}

// Eight blocks from p, all usual text.
inline constexpr size_t kTurn = 8 * fiscan::kLanes;

template <uint8_t kTop>
bool TurnIsUsualText(const uint8_t *p) {
    using namespace fiscan;
    return AllLanes(UsualTextLanes<kTop>(LoadLanes(p)) & UsualTextLanes<kTop>(LoadLanes(p + kLanes)) &
                    UsualTextLanes<kTop>(LoadLanes(p + 2 * kLanes)) & UsualTextLanes<kTop>(LoadLanes(p + 3 * kLanes)) &
                    UsualTextLanes<kTop>(LoadLanes(p + 4 * kLanes)) & UsualTextLanes<kTop>(LoadLanes(p + 5 * kLanes)) &
                    UsualTextLanes<kTop>(LoadLanes(p + 6 * kLanes)) & UsualTextLanes<kTop>(LoadLanes(p + 7 * kLanes)));
}

// Index of the first lane at p that is not a text byte; kLanes when none is.
template <uint8_t kTop>
size_t FirstNotTextLane(const uint8_t *p) {
    return fiscan::FirstLane(~TextLanes<kTop>(LoadLanes(p)));
}

// Index of the first byte of the turn at p that is not a text byte; kTurn
// when none is. Apart from the usual test, and reading the blocks again,
// so that the usual test may use up its copies of them.
template <uint8_t kTop>
[[gnu::noinline]] size_t FirstNotTextInTurn(const uint8_t *p) {
    for (size_t at = 0; at < kTurn; at += fiscan::kLanes)
        if (size_t lane = FirstNotTextLane<kTop>(p + at); lane != fiscan::kLanes) return at + lane;
    return kTurn;
}
#endif

// Index of the first byte of [from, length) that is not a text byte; length when all are.
template <uint8_t kTop>
uint32_t FirstNotText(const uint8_t *p, uint32_t from, uint32_t length) {
    uint32_t i = from;
#if FI_SCAN_IN_LANES
    using namespace fiscan;
    // Eight blocks a turn while all are usual text; a tab or a CR is rare
    // enough to be looked for only in a turn that holds a byte of another
    // kind, block by block.
    if (length - i >= kTurn) {
        const uint8_t *q = p + i, *lastTurn = p + (length - kTurn);
        for (;;) {
            while (q <= lastTurn && TurnIsUsualText<kTop>(q)) q += kTurn;
            if (q > lastTurn) break;
            if (size_t at = FirstNotTextInTurn<kTop>(q); at != kTurn) return uint32_t(q - p) + uint32_t(at);
            q += kTurn;
        }
        i = uint32_t(q - p);
    }
    for (; i + kLanes <= length; i += kLanes)
        if (size_t lane = FirstNotTextLane<kTop>(p + i); lane != kLanes) return i + uint32_t(lane);
    // The last bytes as the block that ends with them, when there is one:
    // those before i are known to be text already.
    if (i < length && length >= kLanes) {
        const uint32_t start = length - uint32_t(kLanes);
        size_t lane = FirstNotTextLane<kTop>(p + start);
        return lane == kLanes ? length : start + uint32_t(lane);
    }
#endif
    while (i < length && IsTextByte<kTop>(p[i])) ++i;
    return i;
}

// Carries the head's runs of ASCII text and of plain text on through its
// first length bytes (held). The plain run goes past the ASCII one only
// over a DEL.
void ExtendTextRuns(FIHeadCache &cache, uint32_t length) {
    if (!cache.asciiRunEnds) {
        cache.asciiRun = FirstNotText<kLastAscii>(cache.bytes, cache.asciiRun, length);
        cache.asciiRunEnds = cache.asciiRun < length;
        cache.plainRun = cache.asciiRun;
    }
    if (cache.asciiRunEnds) cache.plainRun = FirstNotText<kLastPlain>(cache.bytes, cache.plainRun, length);
    cache.plainRunEnds = cache.plainRun < length;
}

// The run covers the whole file, held, which is shorter than count: every
// later question of the head could only say so again.
bool AllOfShortFileIn(const FIHeadCache &cache, uint32_t run, uint32_t count) {
    return cache.wholeFile && run == cache.length && count <= kHeadSize;
}

}  // namespace

bool FIHeadAllPlain(const FIReader *r, uint32_t count) {
    FIHeadCache *cache = FIHeldHead(r);
    if (cache == nullptr) return false;
    if (cache->plainRun >= count) return true;
    if (cache->plainRunEnds) return false;
    if (AllOfShortFileIn(*cache, cache->plainRun, count)) return true;
    uint32_t length = 0;
    if (View(*cache, count, &length, nullptr) == nullptr) return false;
    ExtendTextRuns(*cache, length);
    return cache->plainRun >= length;  // length is count, or the whole file
}

uint32_t FIHeadAsciiRun(const FIReader *r, uint32_t count) {
    FIHeadCache *cache = FIHeldHead(r);
    if (cache == nullptr) return 0;
    if (cache->asciiRun < count && !cache->asciiRunEnds && !AllOfShortFileIn(*cache, cache->asciiRun, count)) {
        uint32_t length = 0;
        if (View(*cache, count, &length, nullptr) == nullptr) return 0;
        ExtendTextRuns(*cache, length);
    }
    return std::min(cache->asciiRun, count);
}
