// Archives that do not start at offset 0, as in self-extracting archives
// where an executable stub comes first.
#include <array>
#include <cstring>

#include "checkers/checkers.h"
#include "io/first_block.h"
#include "io/head_cache.h"
#include "io/past_end.h"
#include "io/primitives.h"
#include "io/read_at.h"
#include "io/window_words.h"

namespace {

constexpr uint16_t kIdEmbeddedZip = 1803;
constexpr uint16_t kIdEmbeddedLha = 1814;

// --- ZIP -----------------------------------------------------------------------

constexpr uint32_t kZipLocalHeaderSignature = 0x04034B50;  // "PK" 03 04
// Where the archive begins behind the stubs of two common self-extractors.
constexpr uint32_t kKnownStubEnds[] = {12784, 15512};
// Some stubs keep the archive's start in a 16-bit field at this offset.
constexpr uint32_t kStubArchiveOffsetField = 100;
// Without an archive comment the end record closes with the central
// directory's offset (4 bytes) and the comment length (2 bytes).
constexpr int32_t kCentralDirectoryOffsetFromEnd = -6;
constexpr uint32_t kLocalHeaderOffsetInEntry = 42;

enum class Probe { kMatch, kNoMatch, kFailed };

// A failed seek or read ends the whole test, so it is told apart from a
// mismatch. The places a file's own fields name lie anywhere in it: each is
// read alone.
bool ReadLE32At(FIReader *r, uint32_t offset, uint32_t *value) {
    std::array<uint8_t, 4> field{};
    if (!FIReadFewAt(r, offset, field)) return false;
    *value = FILoad32(field, 0, false);
    return true;
}

Probe HeaderSignature(bool read, uint32_t value) {
    if (!read) return Probe::kFailed;
    return value == kZipLocalHeaderSignature ? Probe::kMatch : Probe::kNoMatch;
}

Probe LocalHeaderAt(FIReader *r, uint32_t offset) {
    uint32_t value = 0;
    const bool read = ReadLE32At(r, offset, &value);
    return HeaderSignature(read, value);
}

Probe LocalHeaderAtStubEnd(FIReader *r, uint32_t offset) {
    uint32_t value = 0;
    const bool read = FIReaderSeek(r, offset, IOSEEK_SET) == 0 && fiio::ReadLE32(r, &value) == 0;
    return HeaderSignature(read, value);
}

// The two stub ends lie 2,728 bytes apart: both come in with one read of
// the bytes from the first to the end of the second's field, a third of
// the block the host would load around them for the reader's window.
constexpr uint32_t kFieldBytes = 4;
constexpr uint32_t kStubEndsSpan = kKnownStubEnds[1] + kFieldBytes - kKnownStubEnds[0];

// What the two probes at the stub ends come to, the first that is not a
// mismatch, with the reader left where probing them one after the other
// leaves it. Where the file ends inside the span, the probes it does not
// hold are made through the reader, which finds the end as they always did.
Probe LocalHeaderAtAStubEnd(FIReader *r) {
    std::array<uint8_t, kStubEndsSpan> span;
    const size_t got = FIReadSpanAt(r, kKnownStubEnds[0], span);
    for (uint32_t offset : kKnownStubEnds) {
        const size_t at = offset - kKnownStubEnds[0];
        const Probe p = got >= at + kFieldBytes
                            ? HeaderSignature(FIReaderSeek(r, offset + kFieldBytes, IOSEEK_SET) == 0,
                                              FILoad32(span, at, false))
                            : LocalHeaderAtStubEnd(r, offset);
        if (p != Probe::kNoMatch) return p;
    }
    return Probe::kNoMatch;
}

Probe LocalHeaderAtStoredOffset(FIReader *r) {
    if (FIReaderSeek(r, kStubArchiveOffsetField, IOSEEK_SET) != 0) return Probe::kFailed;
    int32_t offset = fiio::ReadLE16(r);
    if (offset < 0) return Probe::kFailed;
    return LocalHeaderAt(r, static_cast<uint32_t>(offset));
}

// Follows the end record to the central directory's first entry and that
// entry to its member's local header.
Probe LocalHeaderNamedByCentralDirectory(FIReader *r) {
    uint32_t directory = 0;
    if (FIReaderSeek(r, static_cast<uint32_t>(kCentralDirectoryOffsetFromEnd), IOSEEK_END) != 0 ||
        !ReadLE32At(r, FIReaderTell(r), &directory)) {
        return Probe::kFailed;
    }
    // An offset that would wrap past 4 GiB cannot be in the file.
    if (directory > UINT32_MAX - kLocalHeaderOffsetInEntry) return Probe::kFailed;
    uint32_t localHeader = 0;
    if (!ReadLE32At(r, directory + kLocalHeaderOffsetInEntry, &localHeader)) return Probe::kFailed;
    return LocalHeaderAt(r, localHeader);
}

// --- LHA -----------------------------------------------------------------------

// A method name such as "-lh5-" stands at offset 2 of a header and the header
// level at offset 20.
constexpr uint16_t kLhaMinHeaderBytes = 21;
constexpr uint16_t kMethodOpenOffset = 2;
constexpr uint16_t kMethodLetterOffset = 3;
constexpr uint16_t kMethodCloseOffset = 6;
constexpr uint16_t kLevelOffset = 20;
constexpr uint8_t kMaxLevel = 2;

constexpr bool NoLevelIsPlainText() {
    for (uint8_t level = 0; level <= kMaxLevel; ++level)
        if (FIIsPlainTextByte(level)) return false;
    return true;
}
static_assert(NoLevelIsPlainText(), "a block of plain text holds no header level");

bool IsLhaHeaderAt(const uint8_t *p) {
    return p[kMethodOpenOffset] == '-' && p[kMethodLetterOffset] == 'l' && p[kMethodCloseOffset] == '-' &&
           p[kLevelOffset] <= kMaxLevel;
}

}  // namespace

uint16_t FICheckEmbeddedZip(FIReader *r) {
    // A file the head holds whole ends before the first stub does: the first
    // probe fails there, which ends the test, without the host asked to read.
    static_assert(kHeadCacheSize < kKnownStubEnds[0], "a file the head holds whole is shorter than any stub");
    if (FIKnownFileEnd(r) <= kKnownStubEnds[0]) {
        FIReaderSeekPastTheEnd(r, kKnownStubEnds[0]);
        return 0;
    }
    if (Probe p = LocalHeaderAtAStubEnd(r); p != Probe::kNoMatch) return p == Probe::kMatch ? kIdEmbeddedZip : 0;
    Probe p = LocalHeaderAtStoredOffset(r);
    if (p != Probe::kNoMatch) return p == Probe::kMatch ? kIdEmbeddedZip : 0;
    return LocalHeaderNamedByCentralDirectory(r) == Probe::kMatch ? kIdEmbeddedZip : 0;
}

uint16_t FICheckEmbeddedLha(FIReader *r) {
    uint16_t got = 0;
    const uint8_t *block = FIRawFirstBlock(r, static_cast<uint16_t>(kScratchSize), &got);
    if (block == nullptr || got < kLhaMinHeaderBytes) return 0;
    // A header's level is 0, 1 or 2, none of them a plain text byte: a block
    // of plain text holds no header (asked after the read, so that the host
    // stands where the read leaves it).
    if (FIHeadAllPlain(r, kScratchSize)) return 0;
    // Only a '-' can open a method name, so the block is searched for those
    // rather than tried at every offset: the headers that can start at
    // 0 .. got - kLhaMinHeaderBytes have their '-' at 2 .. got - 19.
    const uint8_t *first = block + kMethodOpenOffset;
    const uint8_t *end = block + (got - kLhaMinHeaderBytes) + kMethodOpenOffset + 1;
    for (const uint8_t *dash = first; dash < end; ++dash) {
        dash = static_cast<const uint8_t *>(std::memchr(dash, '-', size_t(end - dash)));
        if (dash == nullptr) break;
        if (IsLhaHeaderAt(dash - kMethodOpenOffset)) return kIdEmbeddedLha;
    }
    return 0;
}
