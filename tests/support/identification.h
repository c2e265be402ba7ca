// A reader within an identification context of its own over a host
// object, as the driver makes one: the checkers it is given reach the
// file's head through it.
#pragma once

#include "io/identification.h"

namespace fitest {

struct InIdentification {
    FIIdentification ctx;
    explicit InIdentification(IOObject *io) {
        FIHeadCacheReset(ctx.head, io);
        FIReaderInit(&ctx.reader, io, &ctx);
    }
    InIdentification(const InIdentification &) = delete;
    InIdentification &operator=(const InIdentification &) = delete;
    FIReader *reader() { return &ctx.reader; }
};

}  // namespace fitest
