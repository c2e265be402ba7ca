// Plain text (4022) or unidentified data (1999), from character statistics
// over the first 4096 bytes.
//
// The scan counts line endings by kind, spaces, at signs and characters
// below and above 0x80, and stops at the first control character that text
// does not carry. At-sign-heavy files (mail-merge and markup dialects) must
// also have consistent line endings to count as text.
#include <cstdint>
#include <cstring>
#include <span>

#include "io/head_cache.h"
#include "io/reader.h"
#include "text/text_scan.h"

namespace {

constexpr uint32_t kScanLimit = 4096;
// The scan looks at most this far: n - 1 characters and two after a CR.
constexpr uint32_t kMostLookedAt = kScanLimit + 1;

// One kind of line ending dominates: at least q of it, at most a quarter of q of the others.
bool LineEndingsConsistent(const FITextCounts &k, uint32_t n) {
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

uint16_t Decide(const FITextCounts &k, uint32_t n) {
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

// The characters to examine (the first `examined` bytes, held: `length` of
// them) are all plain text, as far as the scan goes: to the last of them,
// or to the end of the data where that ends the scan. Known from the head.
bool AllExaminedArePlain(const FIReader *reader, uint32_t examined, uint32_t length, bool sizeKnown) {
    // With the size known, data that ends early is read as high characters.
    if (examined == 0 || (length < examined && sizeKnown)) return false;
    return FIHeadAllPlain(reader, examined);
}

// The counts of a scan over characters all plain text, as far as the
// decision needs them: no stop and no high character (which make it text
// whatever the rest), and where it read to.
FITextCounts PlainScan(std::span<const uint8_t> bytes, uint32_t n, bool endEndsScan) {
    FITextCounts k;
    k.readTo = FIPlainTextReadTo(bytes, n, endEndsScan);
    return k;
}

// The first `want` bytes through the reader, up to the end of the data.
uint32_t ReadThrough(FIReader *reader, uint8_t *buffer, uint32_t want) {
    uint32_t got = 0;
    for (uint16_t c; got < want && (c = FIGetByte(reader)) != kEndOfData;) buffer[got++] = uint8_t(c);
    return got;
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
    const uint8_t *bytes = nullptr;
    // The characters to examine, then the two after a CR at their end if
    // one is there: from the identification's head, which holds them
    // already, or else read through the reader into a block.
    uint8_t block[kMostLookedAt];
    uint32_t length = 0;
    auto bytesUpTo = [&](uint32_t want) -> const uint8_t * {
        if (bytes != block) {
            uint32_t held = 0;
            if (const uint8_t *head = FIHeadCacheView(reader, want, &held); head != nullptr) {
                length = held;
                return head;
            }
            if (bytes != nullptr) {  // the host failed while the head grew: go on from a copy
                std::memcpy(block, bytes, length);
                FIReaderSeek(reader, length, IOSEEK_SET);
            }
        }
        length += ReadThrough(reader, block + length, want - length);
        return block;
    };
    const uint32_t examined = n > 1 ? n - 1 : 0;
    bytes = bytesUpTo(examined);
    // Characters all plain text stop nothing and count no high byte: the
    // answer is text whatever else the scan counts, and all it leaves to
    // find is where it stopped reading. The head knows whether they are.
    const bool plain = bytes != block && AllExaminedArePlain(reader, examined, length, sizeKnown);
    auto scan = [&] {
        std::span<const uint8_t> held(bytes, length);
        if (plain) return PlainScan(held, n, !sizeKnown);
        return FICountText(held, n, !sizeKnown);
    };
    FITextCounts counts = scan();
    if (counts.readTo > length && length == examined) {
        bytes = bytesUpTo(counts.readTo);
        counts = scan();
    }
    // Where a scan that read character by character would have stopped.
    FIReaderSeek(reader, counts.readTo < length ? counts.readTo : length, IOSEEK_SET);
    *id = Decide(counts, n);
    return 0;
}
