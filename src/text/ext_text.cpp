// Plain text (4022) or unidentified data (1999), from character statistics
// over the first 4096 bytes.
//
// The scan counts line endings by kind, spaces, at signs and characters
// below and above 0x80, and stops at the first control character that text
// does not carry. At-sign-heavy files (mail-merge and markup dialects) must
// also have consistent line endings to count as text.
#include <cstdint>

#include "io/reader.h"

namespace {

constexpr uint32_t kScanLimit = 4096;
constexpr uint16_t kCR = 0x0D;
constexpr uint16_t kLF = 0x0A;
constexpr uint16_t kSpace = 0x20;
constexpr uint16_t kAtSign = 0x40;
constexpr uint16_t kFirstPrintable = 0x20;
constexpr uint16_t kFirstHigh = 0x80;
constexpr uint16_t kEmpty = 0xFFFF;  // an empty look-ahead slot

// Control characters that text may carry: backspace, tab, and 0x12.
bool IsAllowedControl(uint16_t c) { return c == 0x08 || c == 0x09 || c == 0x12; }

struct TextCounts {
    uint16_t crlf = 0, crcrlf = 0, cr = 0, lf = 0;
    uint16_t spaces = 0, at = 0, low = 0, high = 0;
    uint16_t stop = 0;
};

// Two characters read ahead after a CR and not yet examined.
struct LookAhead {
    uint16_t first = kEmpty, second = kEmpty;

    uint16_t Take(FIReader *r) {
        uint16_t c;
        if (first != kEmpty) { c = first; first = kEmpty; }
        else if (second != kEmpty) { c = second; second = kEmpty; }
        else c = FIGetByte(r);
        return c;
    }
    // Both slots hold the next two characters, those already waiting first.
    void Fill(FIReader *r) {
        uint16_t a = Take(r);
        uint16_t b = Take(r);
        first = a;
        second = b;
    }
};

// `sizeKnown` false: n is only the scan limit, so the end of the data ends
// the scan and is not counted (the file is shorter than the limit).
TextCounts Scan(FIReader *r, uint32_t n, bool sizeKnown) {
    TextCounts k;
    LookAhead ahead;
    if (n <= 1) return k;
    for (uint32_t i = 0; i < n - 1;) {
        uint16_t c = ahead.Take(r);
        if (c == kEndOfData && !sizeKnown) break;
        if (c == kCR) {
            ahead.Fill(r);
            if (ahead.first == kCR && ahead.second == kLF) {
                ++k.crcrlf;
                ahead.first = ahead.second = kEmpty;
                i += 2;
            } else if (ahead.first == kLF) {
                ++k.crlf;
                ahead.first = kEmpty;
                i += 1;
            } else {
                ++k.cr;
            }
        } else if (c == kLF) {
            ++k.lf;
        } else if (c < kFirstPrintable) {
            if (!IsAllowedControl(c)) { k.stop = 1; break; }
        } else if (c == kSpace) {
            ++k.spaces;
        } else if (c == kAtSign) {
            ++k.at;
        }
        if (c < kFirstHigh) ++k.low; else ++k.high;
        ++i;
    }
    return k;
}

// One kind of line ending dominates: at least q of it, at most a quarter of q of the others.
bool LineEndingsConsistent(const TextCounts &k, uint32_t n) {
    constexpr uint32_t kBytesPerExpectedLine = 302;
    constexpr uint32_t kMaxExpectedLines = 10;
    uint32_t q = n / kBytesPerExpectedLine;
    if (q > kMaxExpectedLines) q = kMaxExpectedLines;
    uint32_t quarter = q / 4;
    uint32_t pairs = k.crlf > k.crcrlf ? k.crlf : k.crcrlf;
    return (pairs >= q && k.lf <= quarter && k.cr <= quarter) ||
           (pairs <= quarter && k.lf >= q && k.cr <= quarter) ||
           (pairs <= quarter && k.lf <= quarter && k.cr >= q);
}

uint16_t Decide(const TextCounts &k, uint32_t n) {
    uint16_t result = FI_UNIDENTIFIED;
    if (k.at > k.spaces && LineEndingsConsistent(k, n)) {
        uint16_t nonAtLow = uint16_t(k.low - k.at);
        if (uint32_t{k.high} >= 2u * nonAtLow && k.at > 2) result = FI_UNIDENTIFIED;
        else if (uint32_t{k.low} >= 6u * k.high) result = FI_TEXT;
    }
    if (result == FI_UNIDENTIFIED && k.stop == 0 && k.high == 0) result = FI_TEXT;
    // A scan stopped by a control character in a file of fewer than 4 bytes.
    if (result == FI_TEXT && n / 4 < k.stop) result = FI_UNIDENTIFIED;
    return result;
}

}  // namespace

extern "C" uint16_t FIExtTextID(FIReader *reader, uint16_t *id) {
    // A file whose end cannot be found (one too large for 32-bit positions,
    // say) is not an empty one: it is judged on as much as the scan takes,
    // and where its data ends first, the scan ends there.
    bool sizeKnown = FIReaderSeek(reader, 0, IOSEEK_END) == 0;
    uint32_t n = sizeKnown ? FIReaderTell(reader) : kScanLimit;
    if (n > kScanLimit) n = kScanLimit;
    FIReaderSeek(reader, 0, IOSEEK_SET);
    *id = Decide(Scan(reader, n, sizeKnown), n);
    return 0;
}
