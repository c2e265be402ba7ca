// The head that serves reads of a reader's host (FIHeadOf), found without a
// call, for the quick paths that checkers of every file take.
#pragma once

#include "io/head_cache.h"
#include "io/identification.h"
#include "io/reader.h"

inline FIHeadCache *FIHeldHead(const FIReader *reader) {
    FIIdentification *id = reader->context;
    return id != nullptr && id->head.io == reader->io ? &id->head : nullptr;
}
