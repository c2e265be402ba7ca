#include "io/head_cache.h"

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
bool Extend(FIHeadCache &cache, uint32_t want) {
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

}  // namespace

void FIHeadCacheFill(FIHeadCache &cache, uint32_t want) { Extend(cache, want < kHeadSize ? want : kHeadSize); }

FIHeadCache *FIHeadOf(const FIReader *r) {
    return r->context != nullptr && r->context->head.io == r->io ? &r->context->head : nullptr;
}

void FIHeadCacheReset(FIHeadCache &cache, IOObject *io) {
    cache.io = io;
    cache.length = 0;
    cache.wholeFile = false;
    cache.plainRun = 0;
    cache.plainRunEnds = false;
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

const uint8_t *FIHeadCacheHold(FIHeadCache &cache, uint32_t want, uint32_t *length) {
    return View(cache, want, length, nullptr);
}

const uint8_t *FIHeadCacheView(const FIReader *r, uint32_t want, uint32_t *length, bool *wholeFile) {
    FIHeadCache *cache = FIHeadOf(r);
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

// Index of the first byte of [from, length) that is not plain text; length when all are.
#if FI_SCAN_IN_LANES
fiscan::Lanes PlainLanes(fiscan::Lanes x) {
    using namespace fiscan;
    // As signed bytes, 0x20 to 0x7F are those above 0x1F.
    SignedLanes s = (SignedLanes)x;
    return (Lanes)(s > (SignedLanes{} + int8_t(0x1F))) | (Lanes)(x == Splat(0x09)) | (Lanes)(x == Splat(0x0A)) |
           (Lanes)(x == Splat(0x0D));
}

#endif

uint32_t FirstNotPlain(const uint8_t *p, uint32_t from, uint32_t length) {
    uint32_t i = from;
#if FI_SCAN_IN_LANES
    using namespace fiscan;
    // Four blocks a turn while all are plain.
    for (; i + 4 * kLanes <= length; i += 4 * kLanes) {
        Lanes a, b, c, d;
        std::memcpy(&a, p + i, kLanes);
        std::memcpy(&b, p + i + kLanes, kLanes);
        std::memcpy(&c, p + i + 2 * kLanes, kLanes);
        std::memcpy(&d, p + i + 3 * kLanes, kLanes);
        if (!AllLanes(PlainLanes(a) & PlainLanes(b) & PlainLanes(c) & PlainLanes(d))) break;
    }
    for (; i + kLanes <= length; i += kLanes) {
        Lanes x;
        std::memcpy(&x, p + i, kLanes);
        Lanes plain = PlainLanes(x);
        if (AllLanes(plain)) continue;
        return i + uint32_t(FirstLane(~plain));
    }
#endif
    while (i < length && FIIsPlainTextByte(p[i])) ++i;
    return i;
}

}  // namespace

bool FIHeadAllPlain(const FIReader *r, uint32_t count) {
    FIHeadCache *cache = FIHeadOf(r);
    if (cache == nullptr) return false;
    if (cache->plainRun >= count) return true;
    if (cache->plainRunEnds) return false;
    uint32_t length = 0;
    const uint8_t *head = View(*cache, count, &length, nullptr);
    if (head == nullptr) return false;
    cache->plainRun = FirstNotPlain(head, cache->plainRun, length);
    cache->plainRunEnds = cache->plainRun < length;
    return cache->plainRun >= length;  // length is count, or the whole file
}
