// The runs of plain and of ASCII text at the start of a block, sixteen
// bytes at a time, or 32 where the processor can (byte by byte under
// FI_PORTABLE).
#include "io/text_runs.h"

#include <cstring>

#include "io/byte_scan.h"
#include "io/head_cache.h"
#include "io/wide_lanes.h"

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

#if FI_SCAN_IN_WIDE_LANES
// The same search in 32-byte lanes: the same tests, eight blocks a turn.
namespace wide {

using fiscan::wide::kLanes;
using fiscan::wide::Lanes;

template <uint8_t kTop>
FI_WIDE_LANES Lanes PrintableLanes(Lanes x) {
    constexpr uint8_t kShift = 0x7F - kTop;
    return (Lanes)((fiscan::wide::SignedLanes)(x + kShift) > int8_t(kFirstPrintable - 1 + kShift));
}

template <uint8_t kTop>
FI_WIDE_LANES Lanes UsualTextLanes(Lanes x) {
    return PrintableLanes<kTop>(x) | (Lanes)(x == kLineFeed);
}

template <uint8_t kTop>
FI_WIDE_LANES Lanes TextLanes(Lanes x) {
    return UsualTextLanes<kTop>(x) | (Lanes)(x == kTab) | (Lanes)(x == kCarriageReturn);
}

inline constexpr size_t kTurn = 8 * kLanes;

template <uint8_t kTop>
FI_WIDE_LANES bool TurnIsUsualText(const uint8_t *p) {
    using fiscan::wide::LoadLanes;
    return fiscan::wide::AllLanes(
        UsualTextLanes<kTop>(LoadLanes(p)) & UsualTextLanes<kTop>(LoadLanes(p + kLanes)) &
        UsualTextLanes<kTop>(LoadLanes(p + 2 * kLanes)) & UsualTextLanes<kTop>(LoadLanes(p + 3 * kLanes)) &
        UsualTextLanes<kTop>(LoadLanes(p + 4 * kLanes)) & UsualTextLanes<kTop>(LoadLanes(p + 5 * kLanes)) &
        UsualTextLanes<kTop>(LoadLanes(p + 6 * kLanes)) & UsualTextLanes<kTop>(LoadLanes(p + 7 * kLanes)));
}

template <uint8_t kTop>
FI_WIDE_LANES size_t FirstNotTextLane(const uint8_t *p) {
    return fiscan::wide::FirstLane(~TextLanes<kTop>(fiscan::wide::LoadLanes(p)));
}

template <uint8_t kTop>
[[gnu::noinline]] FI_WIDE_LANES size_t FirstNotTextInTurn(const uint8_t *p) {
    for (size_t at = 0; at < kTurn; at += kLanes)
        if (size_t lane = FirstNotTextLane<kTop>(p + at); lane != kLanes) return at + lane;
    return kTurn;
}

// FirstNotText above; from and length as there. Data shorter than a block
// goes to the narrow form.
template <uint8_t kTop>
FI_WIDE_LANES uint32_t FirstNotText(const uint8_t *p, uint32_t from, uint32_t length) {
    if (length < kLanes) return ::FirstNotText<kTop>(p, from, length);
    uint32_t i = from;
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
    if (i < length) {
        const uint32_t start = length - uint32_t(kLanes);
        size_t lane = FirstNotTextLane<kTop>(p + start);
        return lane == kLanes ? length : start + uint32_t(lane);
    }
    return i;
}

}  // namespace wide
#endif

}  // namespace

uint32_t FIFirstNotPlainText(const uint8_t *p, uint32_t from, uint32_t length) {
#if FI_SCAN_IN_WIDE_LANES
    if (fiscan::UseWideLanes()) return wide::FirstNotText<kLastPlain>(p, from, length);
#endif
    return FirstNotText<kLastPlain>(p, from, length);
}

uint32_t FIFirstNotAsciiText(const uint8_t *p, uint32_t from, uint32_t length) {
#if FI_SCAN_IN_WIDE_LANES
    if (fiscan::UseWideLanes()) return wide::FirstNotText<kLastAscii>(p, from, length);
#endif
    return FirstNotText<kLastAscii>(p, from, length);
}
