#include "io/read_at.h"

#include <algorithm>

#include "io/head_cache.h"
#include "io/held_head.h"

namespace {

// Whether the window or the head the reader carries already hold the bytes
// [offset, offset + size), or the head tells that the file ends before them:
// FIReadAt then serves them without the host.
bool InHand(const FIReader *r, uint32_t offset, size_t size) {
    if (offset >= r->windowPos && offset - r->windowPos < r->windowLen && size <= r->windowLen - (offset - r->windowPos))
        return true;
    const FIHeadCache *head = FIHeldHead(r);
    return head != nullptr && (head->wholeFile || (offset <= head->length && size <= head->length - offset));
}

// Reads the bytes at offset by the host alone, not through the reader:
// false, with nothing read, where the host cannot be brought there. A host
// that fails the read has delivered nothing (*got 0): the reader's own
// read would have found the end of the data there.
bool ReadByTheHostAt(FIReader *reader, uint32_t offset, std::span<uint8_t> out, uint16_t *got) {
    IOObject *io = reader->io;
    *got = 0;
    if (out.size() > UINT16_MAX || offset > kMaxHostOffset || io->Seek(io, IOSEEK_SET, static_cast<int32_t>(offset)) != 0)
        return false;
    if (FIRawRead(io, out.data(), static_cast<uint16_t>(out.size()), got) != 0 || *got > out.size()) *got = 0;
    return true;
}

}  // namespace

bool FIReadFewAt(FIReader *reader, uint32_t offset, std::span<uint8_t> out) {
    if (out.size() > kFewBytesAtMost || InHand(reader, offset, out.size())) return FIReadAt(reader, offset, out);
    // The host, not the reader, is brought to the place: the reader's window
    // stays as it is, and its next refill finds the host wherever it stands.
    uint16_t got = 0;
    if (!ReadByTheHostAt(reader, offset, out, &got)) return FIReadAt(reader, offset, out);
    if (FIReaderSeek(reader, offset + got, IOSEEK_SET) != 0) return false;
    if (got == out.size()) return true;
    // Where the bytes run out early, the reader is left as reading them one
    // by one leaves it: past the file's end, having found no byte there.
    FIGetByte(reader);
    return false;
}

size_t FIReadSpanAt(FIReader *reader, uint32_t offset, std::span<uint8_t> out) {
    // A file the head holds whole ends where the head does.
    if (const FIHeadCache *head = FIHeldHead(reader); head != nullptr && head->wholeFile)
        out = out.first(offset < head->length ? std::min<size_t>(out.size(), head->length - offset) : 0);
    if (InHand(reader, offset, out.size())) return FIReadAt(reader, offset, out) ? out.size() : 0;
    uint16_t got = 0;
    if (!ReadByTheHostAt(reader, offset, out, &got) || FIReaderSeek(reader, offset + got, IOSEEK_SET) != 0) return 0;
    return got;
}
