#include "io/past_end.h"

namespace {

// The last file position from which a whole window lies within the head.
constexpr uint32_t kLastHeadWindow = kHeadCacheSize - kReaderWindowSize;

}  // namespace

void FIReaderSeekPastTheEnd(FIReader *r, uint32_t offset) {
    // The seek: the window ends by the file's end, so offset lies past it,
    // and past the head; the reader is emptied there and the host sought.
    r->windowLen = 0;
    r->bytesLeft = 0;
    r->windowPos = offset;
    if (offset > kMaxHostOffset || r->io->Seek(r->io, IOSEEK_SET, static_cast<int32_t>(offset)) != 0) return;
    // The refill that the read makes finds nothing: from the head's end
    // where a window from offset would lie within the head, else from the
    // host, which stands at offset already and has nothing there.
    const FIHeadCache *head = FIHeldHead(r);
    r->base = offset <= kLastHeadWindow ? head->bytes + head->length : r->window;
    r->bytesLeft = -1;
}
