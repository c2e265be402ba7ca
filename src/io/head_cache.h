// The first block of the file under identification, kept while the
// identification runs. Signature entries, the reader's refills and the
// block-reading checkers all come back to the file's head again and again;
// with the block in hand they are served from memory, and the host is asked
// for each of those bytes once.
//
// The head belongs to one identification (FIIdentification) and reaches the
// checkers through the reader they are given: a reader that the driver made
// over the file carries it, any other reader (a storage element's, a
// host's own) does not, and is then read from its host as usual.
#pragma once

#include <cstdint>
#include <span>

#include "fi/fi.h"
#include "io/reader.h"

// Three blocks of scratch size: the block-reading checkers take the first,
// and a census that consumes codes as it goes can reach three times as far.
inline constexpr uint32_t kHeadCacheSize = 3 * kScratchSize + 16;

struct FIHeadCache {
    IOObject *io = nullptr;
    uint32_t length = 0;      // bytes held, from offset 0
    bool wholeFile = false;   // the host had no more: the file ends at length
    uint32_t plainRun = 0;    // leading bytes known to be plain text
    bool plainRunEnds = false;  // the byte at plainRun is held and not plain
    uint32_t asciiRun = 0;    // leading bytes known to be ASCII text (plain text but DEL)
    bool asciiRunEnds = false;  // the byte at asciiRun is held and not ASCII text
    uint8_t bytes[kHeadCacheSize];
};

// An empty head over io.
void FIHeadCacheReset(FIHeadCache &cache, IOObject *io);

// Reads the head from the host up to want bytes (fewer when the file is
// shorter); a host failure leaves what it holds.
void FIHeadCacheFill(FIHeadCache &cache, uint32_t want);

// The head that serves reads of r's host object, or null.
FIHeadCache *FIHeadOf(const FIReader *r);

// Copies the bytes at [pos, pos + size) of the file into buffer when they
// lie in the head, asking the host for the part of the head not yet held
// (which moves the host object). False when the read is not the head's to
// serve: the caller then reads from the host as usual.
bool FIHeadCacheRead(FIHeadCache &cache, uint32_t pos, void *buffer, uint32_t size, uint32_t *got);

// The head's bytes, extended to want bytes (fewer when the file is
// shorter, *length says how many); null when want is beyond the head or
// the host fails.
const uint8_t *FIHeadCacheExtendAndHold(FIHeadCache &cache, uint32_t want, uint32_t *length);

// The same, answered in place when the head holds the bytes already, as
// it mostly does once the first window is read.
inline const uint8_t *FIHeadCacheHold(FIHeadCache &cache, uint32_t want, uint32_t *length) {
    if (want > cache.length) return FIHeadCacheExtendAndHold(cache, want, length);
    *length = want;
    return cache.bytes;
}

// The same, saying also (when asked) whether the file ends there.
const uint8_t *FIHeadCacheView(FIHeadCache &cache, uint32_t want, uint32_t *length, bool *wholeFile);

// The file's first bytes as the head holds them, extended to want bytes
// (fewer when the file is shorter: *length says how many, and *wholeFile,
// when asked, whether the file ends there). Null when r carries no head or
// the host fails; the caller then reads as usual.
const uint8_t *FIHeadCacheView(const FIReader *r, uint32_t want, uint32_t *length, bool *wholeFile = nullptr);

// The same as a span of the bytes held; empty (with a null data pointer)
// when there is no head to serve it.
inline std::span<const uint8_t> FIHeadSpan(const FIReader *r, uint32_t want) {
    uint32_t length = 0;
    const uint8_t *bytes = FIHeadCacheView(r, want, &length);
    return bytes == nullptr ? std::span<const uint8_t>() : std::span<const uint8_t>(bytes, length);
}

// Plain text bytes: tab, line feed, carriage return and 0x20 to 0x7F.
constexpr bool FIIsPlainTextByte(uint8_t b) { return (b >= 0x20 && b < 0x80) || b == 0x09 || b == 0x0A || b == 0x0D; }

// True when the first count bytes (the whole file when it is shorter) are
// all plain text bytes; false when one is not, or when it is not known.
// Counted once per identification, however often it is asked: a file of
// ordinary text lacks every byte that several checkers must find.
bool FIHeadAllPlain(const FIReader *r, uint32_t count);

// ASCII text bytes: the plain text bytes but DEL (0x7F).
constexpr bool FIIsAsciiTextByte(uint8_t b) { return b != 0x7F && FIIsPlainTextByte(b); }

// How many of the first count bytes (fewer when the file is shorter) are,
// from the first on, ASCII text bytes; 0 when it is not known. Counted in
// the same pass as the plain text bytes.
uint32_t FIHeadAsciiRun(const FIReader *r, uint32_t count);
