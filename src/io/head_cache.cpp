#include "io/head_cache.h"
#include "io/held_head.h"

#include "io/identification.h"
#include "io/text_runs.h"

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

// Carries the head's runs of ASCII text and of plain text on through its
// first length bytes (held). The plain run goes past the ASCII one only
// over a DEL.
void ExtendTextRuns(FIHeadCache &cache, uint32_t length) {
    if (!cache.asciiRunEnds) {
        cache.asciiRun = FIFirstNotAsciiText(cache.bytes, cache.asciiRun, length);
        cache.asciiRunEnds = cache.asciiRun < length;
        cache.plainRun = cache.asciiRun;
    }
    if (cache.asciiRunEnds) cache.plainRun = FIFirstNotPlainText(cache.bytes, cache.plainRun, length);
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
