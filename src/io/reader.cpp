#include "io/reader.h"

#include <cstdlib>
#include <cstring>

#include "io/head_cache.h"
#include "io/held_head.h"

thread_local uint8_t FIScratch[kScratchSize];
void *(*FIReaderAllocate)(size_t count, size_t size) = std::calloc;

namespace {

// Puts the host object at the window's start unless it is there already.
// Returns false when the host cannot be brought there.
bool PositionHostAtWindow(FIReader *r) {
    uint32_t hostPos = 0;
    if (r->io->Tell(r->io, &hostPos) == 0 && hostPos == r->windowPos) return true;
    if (r->windowPos > kMaxHostOffset) return false;
    return r->io->Seek(r->io, IOSEEK_SET, static_cast<int32_t>(r->windowPos)) == 0;
}

// The bytes at [pos, pos + size) from the file's head when the reader
// carries one that holds them, with the host left just after them, as a
// read of its own would leave it.
bool ReadFromHead(const FIReader *r, uint32_t pos, void *buffer, uint32_t size, uint32_t *got) {
    FIHeadCache *head = FIHeldHead(r);
    if (head == nullptr || !FIHeadCacheRead(*head, pos, buffer, size, got)) return false;
    return r->io->Seek(r->io, IOSEEK_SET, static_cast<int32_t>(pos + *got)) == 0;
}

// Points the reader's window at the head's bytes from windowPos when the
// head holds the whole window there (or the file ends inside it): the
// reader reads the head in place, and the host is not asked.
bool WindowFromHead(FIReader *r, uint32_t *got) {
    FIHeadCache *head = FIHeldHead(r);
    uint32_t pos = r->windowPos, length = 0;
    if (head == nullptr || pos > kHeadCacheSize || kReaderWindowSize > kHeadCacheSize - pos) return false;
    // Past the end of a file the head holds whole: nothing more to read,
    // which readers running to the end of short files meet again and again.
    if (head->wholeFile && pos >= head->length) {
        r->base = head->bytes + head->length;
        *got = 0;
        return true;
    }
    const uint8_t *bytes = FIHeadCacheHold(*head, pos + kReaderWindowSize, &length);
    if (bytes == nullptr) return false;
    r->base = bytes + pos;
    *got = pos < length ? length - pos : 0;
    return true;
}

int16_t ReadHost(IOObject *io, void *buffer, uint16_t size, uint16_t *got) {
    uint32_t count = 0;
    IOERR err = io->Read(io, buffer, size, &count);
    if (err != 0 || count > size) count = 0;
    *got = static_cast<uint16_t>(count);
    return err == 0 ? 0 : -1;
}

}  // namespace

void FIReaderInit(FIReader *r, IOObject *io, FIIdentification *context) {
    // No byte of the window is read before a refill writes it; cleared all
    // the same, so that a stale one could never pass for data.
    std::memset(r->window, 0, sizeof r->window);
    r->bytesLeft = 0;
    r->windowLen = 0;
    r->windowPos = 0;
    r->memHandle = nullptr;
    r->io = io;
    r->cursor = r->window;
    r->base = r->window;
    r->context = context;
}

extern "C" FIReader *FIReaderCreate(IOObject *io) {
    if (io == nullptr) return nullptr;
    // One zero-filled block: no byte of it is ever read before it is written,
    // and a stale one could not be told from data if it were.
    auto *r = static_cast<FIReader *>(FIReaderAllocate(1, sizeof(FIReader)));
    if (r == nullptr) return nullptr;
    FIReaderInit(r, io, nullptr);
    r->memHandle = r;
    return r;
}

extern "C" IOObject *FIReaderFree(FIReader *reader) {
    if (reader == nullptr) return nullptr;
    IOObject *io = reader->io;
    std::free(reader->memHandle);
    return io;
}

extern "C" uint16_t FIReaderFill(FIReader *r) {
    r->windowPos += r->windowLen;
    uint32_t got = 0;
    // A host that cannot be put at the window's start would hand over bytes
    // from somewhere else; that counts as end of data, not as content.
    if (!WindowFromHead(r, &got)) {
        r->base = r->window;
        if (!PositionHostAtWindow(r) || r->io->Read(r->io, r->window, kReaderWindowSize, &got) != 0 ||
            got > kReaderWindowSize) {
            got = 0;
        }
    }
    r->windowLen = got;
    if (got == 0) {
        r->bytesLeft = -1;
        return kEndOfData;
    }
    r->cursor = r->base + 1;
    r->bytesLeft = static_cast<int16_t>(got - 1);
    return r->base[0];
}

uint32_t FIReaderTell(const FIReader *r) {
    return r->windowPos + r->windowLen - static_cast<uint32_t>(static_cast<int32_t>(r->bytesLeft));
}

int16_t FIReaderReposition(FIReader *r, uint32_t offset, uint16_t mode) {
    uint32_t target = offset;
    if (mode == IOSEEK_CUR) {
        target = FIReaderTell(r) + offset;
    } else if (mode == IOSEEK_END) {
        if (r->io->Seek(r->io, IOSEEK_END, static_cast<int32_t>(offset)) != 0) return -1;
        if (r->io->Tell(r->io, &target) != 0) return -1;
    }
    if (target >= r->windowPos && target - r->windowPos < r->windowLen) {
        uint32_t inWindow = target - r->windowPos;
        r->bytesLeft = static_cast<int16_t>(r->windowLen - inWindow);
        r->cursor = r->base + inWindow;
        return 0;
    }
    // A place the head already holds: the window becomes all of the head,
    // and the host is not asked.
    if (FIHeadCache *head = FIHeldHead(r); head != nullptr && target < head->length) {
        static_assert(kHeadCacheSize <= 0x7FFF, "a window of the whole head fits the count of bytes left");
        r->windowPos = 0;
        r->windowLen = head->length;
        r->base = head->bytes;
        r->cursor = head->bytes + target;
        r->bytesLeft = static_cast<int16_t>(head->length - target);
        return 0;
    }
    r->windowLen = 0;
    r->bytesLeft = 0;
    r->windowPos = target;
    if (target > kMaxHostOffset) return -1;
    // A seek from the end has put the host there already.
    if (mode == IOSEEK_END) return 0;
    return r->io->Seek(r->io, IOSEEK_SET, static_cast<int32_t>(target)) == 0 ? 0 : -1;
}

int16_t FIRawRead(IOObject *io, void *buffer, uint16_t size, uint16_t *got) { return ReadHost(io, buffer, size, got); }

int16_t FIRawRead(const FIReader *reader, void *buffer, uint16_t size, uint16_t *got) {
    IOObject *io = reader->io;
    uint32_t pos = 0, count = 0;
    bool known = FIHeldHead(reader) != nullptr && io->Tell(io, &pos) == 0;
    if (known && ReadFromHead(reader, pos, buffer, size, &count)) {
        *got = static_cast<uint16_t>(count);
        return 0;
    }
    // Filling the head may have moved the host before it failed: the read
    // of its own starts where the caller left it.
    if (known) io->Seek(io, IOSEEK_SET, static_cast<int32_t>(pos));
    return ReadHost(io, buffer, size, got);
}

const uint8_t *FIRawBlock(const FIReader *reader, uint16_t size, uint16_t *got) {
    IOObject *io = reader->io;
    uint32_t pos = 0, length = 0;
    if (FIHeadCache *head = FIHeldHead(reader);
        head != nullptr && io->Tell(io, &pos) == 0 && pos <= kHeadCacheSize && size <= kHeadCacheSize - pos) {
        const uint8_t *bytes = FIHeadCacheHold(*head, pos + size, &length);
        uint32_t n = pos < length ? length - pos : 0;
        if (bytes != nullptr && io->Seek(io, IOSEEK_SET, static_cast<int32_t>(pos + n)) == 0) {
            *got = static_cast<uint16_t>(n);
            return bytes + pos;
        }
        // Filling the head may have moved the host before it failed.
        io->Seek(io, IOSEEK_SET, static_cast<int32_t>(pos));
    }
    return ReadHost(io, FIScratch, size, got) == 0 ? FIScratch : nullptr;
}

int16_t FIRawSeek(IOObject *io, int32_t offset, uint16_t mode) {
    return io->Seek(io, mode, offset) == 0 ? 0 : -1;
}
