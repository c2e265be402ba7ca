#include "io/head_cache.h"

#include <algorithm>
#include <cstring>

namespace {

thread_local FIHeadCache *tActive = nullptr;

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

FIHeadCacheScope::FIHeadCacheScope(FIHeadCache &cache, IOObject *io) : previous_(tActive) {
    cache.io = io;
    cache.length = 0;
    cache.wholeFile = false;
    tActive = &cache;
}

FIHeadCacheScope::~FIHeadCacheScope() { tActive = previous_; }

const uint8_t *FIHeadCacheView(IOObject *io, uint32_t want, uint32_t *length, bool *wholeFile) {
    FIHeadCache *cache = tActive;
    if (cache == nullptr || cache->io != io || want > kHeadSize || !Extend(*cache, want)) return nullptr;
    *length = std::min(want, cache->length);
    if (wholeFile != nullptr) *wholeFile = cache->wholeFile && *length == cache->length;
    return cache->bytes;
}

bool FIHeadCacheRead(IOObject *io, uint32_t pos, void *buffer, uint32_t size, uint32_t *got) {
    if (pos > kHeadSize || size > kHeadSize - pos) return false;
    uint32_t length = 0;
    const uint8_t *head = FIHeadCacheView(io, pos + size, &length);
    if (head == nullptr) return false;
    uint32_t n = pos < length ? length - pos : 0;  // length is at most pos + size
    std::memcpy(buffer, head + pos, n);
    *got = n;
    return true;
}
