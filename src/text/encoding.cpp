#include "text/encoding.h"

#include <cstring>
#include <initializer_list>

#include "fi/fi.h"
#include "io/byte_scan.h"

namespace fitext {
namespace {

constexpr uint32_t kTab = 0x09, kLineFeed = 0x0A, kFormFeed = 0x0C, kCarriageReturn = 0x0D;
constexpr uint32_t kBell = 0x07, kBackspace = 0x08, kVerticalTab = 0x0B, kSubstitute = 0x1A, kEscape = 0x1B;
constexpr uint32_t kFirstPrintable = 0x20, kDelete = 0x7F, kFirstNonC1 = 0xA0;
constexpr uint32_t kHighSurrogateFirst = 0xD800, kLowSurrogateFirst = 0xDC00, kSurrogateEnd = 0xE000;
constexpr uint32_t kLastCodePoint = 0x10FFFF;
constexpr uint8_t kProjectedOther = 0x80;

// At most one tolerated control in this many characters...
constexpr uint32_t kToleratedShare = 2;
// ... and at most one stray control in this many.
constexpr uint32_t kStrayShare = 64;

bool IsLayout(uint32_t c) { return c == kTab || c == kLineFeed || c == kFormFeed || c == kCarriageReturn; }
bool IsTolerated(uint32_t c) {
    return c == kBell || c == kBackspace || c == kVerticalTab || c == kSubstitute || c == kEscape;
}
bool IsControl(uint32_t c) { return c < kFirstPrintable || (c >= kDelete && c < kFirstNonC1); }

// ---- UTF-8 (RFC 3629, section 4)

// A lead byte: how many continuation bytes follow it, and the range its
// first continuation byte must lie in (narrower than 80..BF where a wider
// one would allow an overlong form, a surrogate or a code point past
// U+10FFFF). Lead bytes that never begin a sequence have no continuations
// and an empty range.
struct Utf8Lead {
    uint8_t continuations;
    uint8_t firstLow, firstHigh;
};

constexpr Utf8Lead LeadOf(uint8_t b) {
    if (b < 0x80) return {0, 0, 0};
    if (b < 0xC2) return {0, 1, 0};  // a continuation byte, or C0/C1 (overlong)
    if (b < 0xE0) return {1, 0x80, 0xBF};
    if (b == 0xE0) return {2, 0xA0, 0xBF};
    if (b == 0xED) return {2, 0x80, 0x9F};  // no surrogates
    if (b < 0xF0) return {2, 0x80, 0xBF};
    if (b == 0xF0) return {3, 0x90, 0xBF};
    if (b < 0xF4) return {3, 0x80, 0xBF};
    if (b == 0xF4) return {3, 0x80, 0x8F};  // nothing past U+10FFFF
    return {0, 1, 0};
}

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

bool IsPlainAscii(uint8_t b) {
    return (b >= kFirstPrintable && b < kDelete) || b == kTab || b == kLineFeed || b == kCarriageReturn;
}

// Index of the first byte from i that is neither printable ASCII (20..7E)
// nor a tab or line ending; n when none is. Ordinary text is all such
// bytes, and passes sixteen at a time.
size_t SkipPlainAscii(const uint8_t *p, size_t i, size_t n) {
#if FI_SCAN_IN_LANES
    using namespace fiscan;
    const Lanes belowPrintable = Splat(uint8_t(kFirstPrintable));
    const Lanes lastPrintable = Splat(uint8_t(kDelete - 1));
    for (; i + kLanes <= n; i += kLanes) {
        Lanes block;
        std::memcpy(&block, p + i, kLanes);
        Lanes layout = (Lanes)(block == uint8_t(kTab)) | (Lanes)(block == uint8_t(kLineFeed)) |
                       (Lanes)(block == uint8_t(kCarriageReturn));
        Lanes odd = ((Lanes)(block < belowPrintable) & ~layout) | (Lanes)(block > lastPrintable);
        size_t lane = FirstLane(odd);
        if (lane != kLanes) return i + lane;
    }
#endif
    while (i < n && IsPlainAscii(p[i])) ++i;
    return i;
}

// ---- UTF-16 and UTF-32

uint32_t Unit16(const uint8_t *p, bool bigEndian) {
    return bigEndian ? uint32_t(p[0]) << 8 | p[1] : uint32_t(p[1]) << 8 | p[0];
}

uint32_t Unit32(const uint8_t *p, bool bigEndian) {
    return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

bool IsHighSurrogate(uint32_t u) { return u >= kHighSurrogateFirst && u < kLowSurrogateFirst; }
bool IsLowSurrogate(uint32_t u) { return u >= kLowSurrogateFirst && u < kSurrogateEnd; }

// The code points of UTF-16 text, each handed to visit (false stops the
// walk). False when a unit sequence is ill formed.
template <typename Visit>
bool WalkUtf16(std::span<const uint8_t> bytes, bool bigEndian, bool cut, Visit visit) {
    const uint8_t *p = bytes.data();
    size_t n = bytes.size();
    size_t i = 0;
    while (i + 2 <= n) {
        uint32_t u = Unit16(p + i, bigEndian);
        i += 2;
        if (IsLowSurrogate(u)) return false;
        if (IsHighSurrogate(u)) {
            if (i + 2 > n) return cut;
            uint32_t low = Unit16(p + i, bigEndian);
            if (!IsLowSurrogate(low)) return false;
            i += 2;
            u = 0x10000 + ((u - kHighSurrogateFirst) << 10) + (low - kLowSurrogateFirst);
        }
        if (!visit(u)) return true;
    }
    return i == n || cut;
}

template <typename Visit>
bool WalkUtf32(std::span<const uint8_t> bytes, bool bigEndian, bool cut, Visit visit) {
    const uint8_t *p = bytes.data();
    size_t n = bytes.size();
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t u = Unit32(p + i, bigEndian);
        if (u > kLastCodePoint || (u >= kHighSurrogateFirst && u < kSurrogateEnd)) return false;
        if (!visit(u)) return true;
    }
    return i == n || cut;
}

// The verdict on a head without a byte-order mark.
EncodingVerdict AsVerdict(Utf8Kind kind) {
    switch (kind) {
        case Utf8Kind::Ascii: return {FI_CHARSET_ASCII, 0};
        case Utf8Kind::Utf8: return {FI_CHARSET_UTF8, 0};
        case Utf8Kind::NotText: break;
    }
    return {};
}

bool StartsWith(std::span<const uint8_t> head, std::initializer_list<uint8_t> mark) {
    if (head.size() < mark.size()) return false;
    return std::memcmp(head.data(), mark.begin(), mark.size()) == 0;
}

}  // namespace

void ControlCensus::Count(uint32_t c) {
    ++characters;
    if (!IsControl(c) || IsLayout(c)) return;
    if (c == 0) nul = true;
    else if (IsTolerated(c)) ++tolerated;
    else ++stray;
}

bool ControlCensus::Acceptable() const {
    return !nul && uint64_t{tolerated} * kToleratedShare <= characters &&
           uint64_t{stray} * kStrayShare <= characters;
}

Utf8Kind ScanUtf8(std::span<const uint8_t> bytes, bool cut, size_t asciiPrefix) {
    const uint8_t *p = bytes.data();
    size_t n = bytes.size();
    ControlCensus census;
    bool ascii = true;
    // Plain ASCII characters are counted and nothing else.
    size_t i = asciiPrefix < n ? asciiPrefix : n;
    census.characters = uint32_t(i);
    for (;;) {
        size_t next = SkipPlainAscii(p, i, n);
        census.characters += uint32_t(next - i);
        i = next;
        if (i >= n) break;
        uint8_t b = p[i];
        if (b < 0x80) {
            census.Count(b);
            if (census.nul) return Utf8Kind::NotText;
            ++i;
            continue;
        }
        Utf8Lead lead = LeadOf(b);
        if (lead.continuations == 0) return Utf8Kind::NotText;
        ascii = false;
        if (i + 1 >= n) return cut ? Utf8Kind::Utf8 : Utf8Kind::NotText;
        uint8_t first = p[i + 1];
        if (first < lead.firstLow || first > lead.firstHigh) return Utf8Kind::NotText;
        for (size_t k = 2; k <= lead.continuations; ++k) {
            if (i + k >= n) return cut ? Utf8Kind::Utf8 : Utf8Kind::NotText;
            if (!IsContinuation(p[i + k])) return Utf8Kind::NotText;
        }
        // U+0080..U+009F, the C1 controls, are C2 80..C2 9F.
        census.Count(b == 0xC2 ? uint32_t(first) : kFirstNonC1);
        i += size_t(lead.continuations) + 1;
    }
    if (!census.Acceptable()) return Utf8Kind::NotText;
    return ascii ? Utf8Kind::Ascii : Utf8Kind::Utf8;
}

bool IsUtf16Text(std::span<const uint8_t> bytes, bool bigEndian, bool cut) {
    ControlCensus census;
    bool formed = WalkUtf16(bytes, bigEndian, cut, [&](uint32_t c) {
        census.Count(c);
        return !census.nul;
    });
    return formed && census.Acceptable();
}

bool IsUtf32Text(std::span<const uint8_t> bytes, bool bigEndian, bool cut) {
    ControlCensus census;
    bool formed = WalkUtf32(bytes, bigEndian, cut, [&](uint32_t c) {
        census.Count(c);
        return !census.nul;
    });
    return formed && census.Acceptable();
}

EncodingVerdict ClassifyEncoding(std::span<const uint8_t> head, bool cut, size_t asciiPrefix) {
    // No byte-order mark begins with an ASCII byte.
    if (asciiPrefix > 0) return AsVerdict(ScanUtf8(head, cut, asciiPrefix));
    if (StartsWith(head, {0xEF, 0xBB, 0xBF}))
        return {ScanUtf8(head.subspan(3), cut) != Utf8Kind::NotText ? uint16_t(FI_CHARSET_UTF8) : uint16_t(0), 3};
    // FF FE 00 00 is also UTF-16LE's mark and a NUL, which text never holds.
    if (StartsWith(head, {0x00, 0x00, 0xFE, 0xFF}))
        return {IsUtf32Text(head.subspan(4), true, cut) ? uint16_t(FI_CHARSET_UTF32BE) : uint16_t(0), 4};
    if (StartsWith(head, {0xFF, 0xFE, 0x00, 0x00}))
        return {IsUtf32Text(head.subspan(4), false, cut) ? uint16_t(FI_CHARSET_UTF32LE) : uint16_t(0), 4};
    if (StartsWith(head, {0xFE, 0xFF}))
        return {IsUtf16Text(head.subspan(2), true, cut) ? uint16_t(FI_CHARSET_UTF16BE) : uint16_t(0), 2};
    if (StartsWith(head, {0xFF, 0xFE}))
        return {IsUtf16Text(head.subspan(2), false, cut) ? uint16_t(FI_CHARSET_UTF16LE) : uint16_t(0), 2};
    return AsVerdict(ScanUtf8(head, cut));
}

size_t ProjectWideText(std::span<const uint8_t> bytes, uint16_t charset, std::span<uint8_t> out) {
    size_t written = 0;
    auto put = [&](uint32_t c) {
        if (written >= out.size()) return false;
        out[written++] = c < 0x80 ? uint8_t(c) : kProjectedOther;
        return true;
    };
    switch (charset) {
        case FI_CHARSET_UTF16LE: WalkUtf16(bytes, false, true, put); break;
        case FI_CHARSET_UTF16BE: WalkUtf16(bytes, true, true, put); break;
        case FI_CHARSET_UTF32LE: WalkUtf32(bytes, false, true, put); break;
        case FI_CHARSET_UTF32BE: WalkUtf32(bytes, true, true, put); break;
        default: break;
    }
    return written;
}

}  // namespace fitext
