/*
 * Implements the host's I/O callbacks over a byte vector. Each callback recovers the
 * CountingObject from the IOObject pointer and counts the call before anything can fail, so
 * refused calls count too. Read and Seek share pos and log it only when they succeed.
 */
#include "support/counting_object.h"

#include <cstring>

namespace fitest {
namespace {

CountingObject *Self(IOObject *io) { return reinterpret_cast<CountingObject *>(io); }

// Only counts; the object and its data stay usable for the test to inspect.
IOERR Close(IOObject *io) { ++Self(io)->closes; return 0; }

IOERR Read(IOObject *io, void *buffer, uint32_t size, uint32_t *count) {
    CountingObject *self = Self(io);
    ++self->reads;
    *count = 0;
    if (self->failReads) return -1;
    // A position past the end, which Seek permits, gives 0 here instead of wrapping round in the
    // unsigned subtraction.
    uint64_t avail = self->pos < self->data.size() ? self->data.size() - self->pos : 0;
    uint32_t n = avail < size ? uint32_t(avail) : size;
    // With smallReadsGiveOne at 16, a read of 4 bytes delivers 1, while a read of 16 is
    // unaffected.
    if (size < self->smallReadsGiveOne && n > 1) n = 1;  // a host may deliver less than asked
    if (n > 0) std::memcpy(buffer, self->data.data() + self->pos, n);
    self->pos += n;
    self->positions.push_back(self->pos);
    self->bytesRead += n;
    *count = n;
    return 0;
}

IOERR Seek(IOObject *io, uint16_t mode, int32_t offset) {
    CountingObject *self = Self(io);
    ++self->seeks;
    int64_t base = mode == IOSEEK_SET ? 0 : mode == IOSEEK_CUR ? int64_t(self->pos) : int64_t(self->data.size());
    if (mode > IOSEEK_END || base + offset < 0 || (mode == IOSEEK_END && self->failEndSeeks) ||
        (mode == IOSEEK_SET && self->failSetSeeks)) return -1;
    self->pos = uint64_t(base + offset);
    self->positions.push_back(self->pos);
    self->seekTargets.push_back(self->pos);
    return 0;
}

IOERR Tell(IOObject *io, uint32_t *position) {
    CountingObject *self = Self(io);
    ++self->tells;
    // The result is 32 bits wide, so a larger position fails instead of being truncated.
    if (self->pos > 0xFFFFFFFFu) return -1;
    *position = uint32_t(self->pos);
    return 0;
}

IOERR GetInfo(IOObject *io, uint32_t infoId, void *out) {
    CountingObject *self = Self(io);
    ++self->infos;
    if (infoId != IOINFO_NAME) return -1;
    // The caller's buffer must hold 256 bytes, as strncpy fills up to 255 and the terminator
    // follows.
    std::strncpy(static_cast<char *>(out), self->name.c_str(), 255);
    static_cast<char *>(out)[255] = '\0';
    return 0;
}

// Opening always fails, but the attempt is counted on the parent object.
IOERR Open(IOObject **, uint32_t, void *spec, uint32_t) {
    if (spec != nullptr) ++Self(static_cast<IOSubObjectSpec *>(spec)->parent)->opens;
    return -1;
}

}  // namespace

CountingObject::CountingObject(std::vector<uint8_t> bytes, std::string fileName)
    : io{&Close, &Read, nullptr, &Seek, &Tell, &GetInfo, &Open}, data(std::move(bytes)), name(std::move(fileName)) {}

}  // namespace fitest
