// The first block of the file under identification, kept while the
// identification runs. Signature entries, the reader's refills and the
// block-reading checkers all come back to the file's head again and again;
// with the block in hand they are served from memory, and the host is asked
// for each of those bytes once.
//
// A cache is active for one host object on one thread, from its
// FIHeadCacheScope's construction to its destruction; scopes nest.
#pragma once

#include <cstdint>

#include "fi/fi.h"
#include "io/reader.h"

// Three blocks of scratch size: the block-reading checkers take the first,
// and a census that consumes codes as it goes can reach three times as far.
inline constexpr uint32_t kHeadCacheSize = 3 * kScratchSize + 16;

struct FIHeadCache {
    IOObject *io = nullptr;
    uint32_t length = 0;      // bytes held, from offset 0
    bool wholeFile = false;   // the host had no more: the file ends at length
    uint8_t bytes[kHeadCacheSize];
};

class FIHeadCacheScope {
public:
    FIHeadCacheScope(FIHeadCache &cache, IOObject *io);
    ~FIHeadCacheScope();
    FIHeadCacheScope(const FIHeadCacheScope &) = delete;
    FIHeadCacheScope &operator=(const FIHeadCacheScope &) = delete;

private:
    FIHeadCache *previous_;
};

// Copies the bytes at [pos, pos + size) of io into buffer when they lie in
// the head, asking the host for the part of the head not yet held. False
// when the read is not the cache's to serve: the caller then reads from the
// host as usual. Does not move the host object.
bool FIHeadCacheRead(IOObject *io, uint32_t pos, void *buffer, uint32_t size, uint32_t *got);

// The file's first bytes as the active cache holds them, extended to want
// bytes (fewer when the file is shorter: *length says how many, and
// *wholeFile, when asked, whether the file ends there). Null when no cache
// serves io or the host fails; the caller then reads as usual.
const uint8_t *FIHeadCacheView(IOObject *io, uint32_t want, uint32_t *length, bool *wholeFile = nullptr);
