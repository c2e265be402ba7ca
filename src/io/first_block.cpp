#include "io/first_block.h"

#include "io/head_cache.h"
#include "io/held_head.h"

namespace {

// The head holds the first want bytes, or the whole of a shorter file: it
// delivers them without a read of the host.
bool HeadHolds(const FIHeadCache &head, uint32_t want) { return head.length >= want || head.wholeFile; }

// The block read from the host itself, from 0, as without a head.
const uint8_t *HostFirstBlock(IOObject *io, uint16_t size, uint16_t *got) {
    if (FIRawSeek(io, 0, IOSEEK_SET) != 0) return nullptr;
    return FIRawRead(io, FIScratch, size, got) == 0 ? FIScratch : nullptr;
}

}  // namespace

const uint8_t *FIRawFirstBlock(const FIReader *reader, uint16_t size, uint16_t *got) {
    IOObject *io = reader->io;
    FIHeadCache *head = FIHeldHead(reader);
    if (head == nullptr || size > kHeadCacheSize) return HostFirstBlock(io, size, got);
    // Whatever bytes of the block the head lacks it reads from the host; the
    // seek to the block's end is then the only move left, and not even that
    // where the host stands there already (as the block checker before this
    // one may have left it).
    uint32_t n = 0;
    const uint8_t *bytes = nullptr;
    if (HeadHolds(*head, size)) {
        n = head->length < size ? head->length : size;
        bytes = head->bytes;
    } else {
        bytes = FIHeadCacheHold(*head, size, &n);
    }
    uint32_t at = 0;
    if (bytes != nullptr &&
        ((io->Tell(io, &at) == 0 && at == n) || io->Seek(io, IOSEEK_SET, static_cast<int32_t>(n)) == 0)) {
        *got = static_cast<uint16_t>(n);
        return bytes;
    }
    // The head failed, or the host would not be sought there.
    return HostFirstBlock(io, size, got);
}
