// The head that serves reads of a reader's host (FIHeadOf), and the bytes
// it already holds (FIHeadSpan), found without a call, for the quick paths
// that checkers of every file take.
#pragma once

#include <cstdint>
#include <span>

#include "io/head_cache.h"
#include "io/identification.h"
#include "io/reader.h"

inline FIHeadCache *FIHeldHead(const FIReader *reader) {
    FIIdentification *id = reader->context;
    return id != nullptr && id->head.io == reader->io ? &id->head : nullptr;
}

// FIHeadSpan(reader, want): the file's first want bytes (fewer when it is
// shorter), read in place where the head holds them already, else asked of
// FIHeadSpan, which extends the head.
inline std::span<const uint8_t> FIHeldSpan(const FIReader *reader, uint32_t want) {
    const FIHeadCache *head = FIHeldHead(reader);
    if (head != nullptr && want <= kHeadCacheSize && (head->length >= want || head->wholeFile))
        return {head->bytes, head->length < want ? head->length : want};
    return FIHeadSpan(reader, want);
}
