// The text heuristic's character scan. Ordinary text is read sixteen bytes
// at a time: a block of printable characters, high bytes, tabs and line
// feeds only adds to the counts of spaces, at signs, line feeds and low and
// high characters. Wherever a block holds a CR, another control character
// or the end of the data, its bytes go through the exact rules one by one.
#include "text/text_scan.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__) && !defined(FI_PORTABLE)
#include <emmintrin.h>
#endif

namespace {

constexpr uint16_t kEndOfData = 0xFFFF;
constexpr uint16_t kCR = 0x0D;
constexpr uint16_t kLF = 0x0A;
constexpr uint16_t kTab = 0x09;
constexpr uint16_t kSpace = 0x20;
constexpr uint16_t kAtSign = 0x40;
constexpr uint16_t kFirstPrintable = 0x20;
constexpr uint16_t kFirstHigh = 0x80;
constexpr uint32_t kBlock = 16;
constexpr uint32_t kMostCharacters = 4095;  // n - 1 for the largest n

// Control characters that text may carry: backspace, tab, and 0x12.
bool IsAllowedControl(uint16_t c) { return c == 0x08 || c == kTab || c == 0x12; }

uint16_t At(std::span<const uint8_t> bytes, uint32_t k) { return k < bytes.size() ? bytes[k] : kEndOfData; }

// One step of the exact rules at character i. Returns the next i, or
// `last` + 1 after a character that stops the scan (or the end of the data,
// when that ends it).
uint32_t Step(std::span<const uint8_t> bytes, uint32_t i, uint32_t last, bool endEndsScan, FITextCounts &k) {
    uint16_t c = At(bytes, i);
    k.readTo = std::max(k.readTo, i + 1);
    if (c == kEndOfData && endEndsScan) return last + 1;
    if (c == kCR) {
        uint16_t next = At(bytes, i + 1), after = At(bytes, i + 2);
        k.readTo = std::max(k.readTo, i + 3);
        if (next == kCR && after == kLF) {
            ++k.crcrlf;
            i += 2;
        } else if (next == kLF) {
            ++k.crlf;
            i += 1;
        } else {
            ++k.cr;
        }
    } else if (c == kLF) {
        ++k.lf;
    } else if (c < kFirstPrintable) {
        if (!IsAllowedControl(c)) {
            k.stop = 1;
            return last + 1;
        }
    } else if (c == kSpace) {
        ++k.spaces;
    } else if (c == kAtSign) {
        ++k.at;
    }
    if (c < kFirstHigh) ++k.low; else ++k.high;
    return i + 1;
}

// How many of the `blocks` blocks at p hold ordinary text only (printable
// characters, high bytes, tabs and line feeds), counted into k.
#if defined(__SSE2__) && !defined(FI_PORTABLE)
// Lane counters are bytes: no run is longer than 255 blocks.
static_assert(kMostCharacters / kBlock <= 255, "a run of blocks fits byte-wide lane counters");

uint32_t CountOrdinaryBlocks(const uint8_t *p, uint32_t blocks, FITextCounts &k) {
    // Flipping the top bit makes the unsigned order a signed one: the bytes
    // from 0x20 up, high ones included, are then those above 0x1F ^ 0x80.
    const __m128i topBit = _mm_set1_epi8(char(0x80));
    const __m128i belowPrintable = _mm_set1_epi8(char((kFirstPrintable - 1) ^ 0x80));
    const __m128i lf = _mm_set1_epi8(kLF), tab = _mm_set1_epi8(kTab);
    const __m128i space = _mm_set1_epi8(kSpace), atSign = _mm_set1_epi8(kAtSign);
    const __m128i zero = _mm_setzero_si128();
    __m128i spaces = zero, ats = zero, lfs = zero, highs = zero;
    auto ordinary = [&](__m128i x, __m128i isLf) {
        __m128i notControl = _mm_cmpgt_epi8(_mm_xor_si128(x, topBit), belowPrintable);
        return _mm_or_si128(notControl, _mm_or_si128(isLf, _mm_cmpeq_epi8(x, tab)));
    };
    auto count = [&](__m128i x, __m128i isLf) {
        lfs = _mm_sub_epi8(lfs, isLf);
        spaces = _mm_sub_epi8(spaces, _mm_cmpeq_epi8(x, space));
        ats = _mm_sub_epi8(ats, _mm_cmpeq_epi8(x, atSign));
        highs = _mm_sub_epi8(highs, _mm_cmpgt_epi8(zero, x));  // signed: the high bytes are negative
    };
    uint32_t done = 0;
    // Two blocks a turn while both are ordinary, then one.
    for (; done + 2 <= blocks; done += 2) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + done * kBlock));
        __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + (done + 1) * kBlock));
        __m128i xLf = _mm_cmpeq_epi8(x, lf), yLf = _mm_cmpeq_epi8(y, lf);
        if (_mm_movemask_epi8(_mm_and_si128(ordinary(x, xLf), ordinary(y, yLf))) != 0xFFFF) break;
        count(x, xLf);
        count(y, yLf);
    }
    for (; done < blocks; ++done) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + done * kBlock));
        __m128i xLf = _mm_cmpeq_epi8(x, lf);
        if (_mm_movemask_epi8(ordinary(x, xLf)) != 0xFFFF) break;
        count(x, xLf);
    }
    auto sum = [](__m128i counts) {
        __m128i halves = _mm_sad_epu8(counts, _mm_setzero_si128());
        return uint16_t(_mm_cvtsi128_si32(halves) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(halves, halves)));
    };
    const uint16_t high = sum(highs);
    k.lf = uint16_t(k.lf + sum(lfs));
    k.spaces = uint16_t(k.spaces + sum(spaces));
    k.at = uint16_t(k.at + sum(ats));
    k.high = uint16_t(k.high + high);
    k.low = uint16_t(k.low + done * kBlock - high);
    return done;
}
#else
uint32_t CountOrdinaryBlocks(const uint8_t *p, uint32_t blocks, FITextCounts &k) {
    uint32_t done = 0;
    for (; done < blocks; ++done) {
        const uint8_t *b = p + done * kBlock;
        bool ordinary = true;
        for (uint32_t j = 0; j < kBlock; ++j) ordinary &= b[j] >= kFirstPrintable || b[j] == kLF || b[j] == kTab;
        if (!ordinary) break;
        for (uint32_t j = 0; j < kBlock; ++j) {
            k.lf = uint16_t(k.lf + (b[j] == kLF));
            k.spaces = uint16_t(k.spaces + (b[j] == kSpace));
            k.at = uint16_t(k.at + (b[j] == kAtSign));
            k.high = uint16_t(k.high + (b[j] >= kFirstHigh));
            k.low = uint16_t(k.low + (b[j] < kFirstHigh));
        }
    }
    return done;
}
#endif

}  // namespace

FITextCounts FICountText(std::span<const uint8_t> bytes, uint32_t n, bool endEndsScan) {
    FITextCounts k;
    if (n <= 1) return k;
    const uint32_t last = std::min(n, kMostCharacters + 1) - 1;  // characters 0 .. last - 1 are examined
    const uint32_t held = uint32_t(std::min<size_t>(bytes.size(), last));
    uint32_t i = 0;
    while (i < last) {
        // Whole blocks of ordinary text, as far as they go.
        uint32_t blocks = i < held ? (held - i) / kBlock : 0;
        uint32_t done = CountOrdinaryBlocks(bytes.data() + i, blocks, k);
        i += done * kBlock;
        if (done > 0) k.readTo = std::max(k.readTo, i);
        // Then the exact rules up to the end of the block that is not.
        uint32_t blockEnd = std::min(i + kBlock, last);
        while (i < blockEnd) i = Step(bytes, i, last, endEndsScan, k);
    }
    return k;
}

uint32_t FIPlainTextReadTo(std::span<const uint8_t> bytes, uint32_t n, bool endEndsScan) {
    const uint32_t last = std::min(n, kMostCharacters + 1) - 1;
    // The scan ends at `last`, or where the data does when that ends it
    // first: then it reads the end of the data as one more character.
    const uint32_t end = uint32_t(std::min<size_t>(bytes.size(), last));
    uint32_t readTo = end < last && endEndsScan ? end + 1 : last;
    // A CR looks at the two characters after it, so only a CR among the
    // last two read can read past the end. A CR is a character of its own
    // unless it is the middle of CR CR LF: the CR before it (always one of
    // its own, since no LF follows it) takes it with the LF.
    for (uint32_t p = end >= 2 ? end - 2 : 0; p < end; ++p) {
        bool pairedBehind = p >= 1 && bytes[p - 1] == kCR && At(bytes, p + 1) == kLF;
        if (bytes[p] == kCR && !pairedBehind) readTo = std::max(readTo, p + 3);
    }
    return readTo;
}
