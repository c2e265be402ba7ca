/*
 * Puts a counting shell in front of an IOObject. Reads, seeks, tells and opens add to a HostMeter
 * and are then passed to the wrapped object, while closing and info requests pass through
 * uncounted. Elements opened through a shell get shells of their own over the same meter, so the
 * totals cover the whole tree. The meter is borrowed and must outlive each shell that points to
 * it.
 */
#include "support/metered_object.h"

#include <cstring>
#include <new>

#include "fi/fi_host.h"

namespace fitest {
namespace {

struct Metered {
    IOObject io;  // first: an IOObject pointer is a Metered pointer
    IOObject *inner;
    HostMeter *meter;
};

Metered *Self(IOObject *io) { return reinterpret_cast<Metered *>(io); }

IOERR Close(IOObject *io) {
    Metered *self = Self(io);
    // The inner object is closed while self still holds its pointer; its error code is kept across
    // the delete.
    IOERR err = self->inner->Close(self->inner);
    delete self;
    return err;
}

IOERR Read(IOObject *io, void *buffer, uint32_t size, uint32_t *count) {
    Metered *self = Self(io);
    ++self->meter->reads;
    IOERR err = self->inner->Read(self->inner, buffer, size, count);
    // A failed read counts as a call but adds no bytes. A request for 512 bytes that delivers 100
    // adds 100.
    if (err == 0) self->meter->bytesRead += *count;
    return err;
}

IOERR Seek(IOObject *io, uint16_t mode, int32_t offset) {
    ++Self(io)->meter->seeks;
    return Self(io)->inner->Seek(Self(io)->inner, mode, offset);
}

IOERR Tell(IOObject *io, uint32_t *position) {
    ++Self(io)->meter->tells;
    return Self(io)->inner->Tell(Self(io)->inner, position);
}

IOERR GetInfo(IOObject *io, uint32_t infoId, void *out) {
    return Self(io)->inner->GetInfo(Self(io)->inner, infoId, out);
}

// The host only opens elements of its own objects, so the request goes to
// the wrapped object and the element it gives back is metered in turn.
IOERR Open(IOObject **out, uint32_t openType, void *spec, uint32_t flags) {
    if (out == nullptr || spec == nullptr) return -1;
    // A copy is changed, so the caller's spec goes on naming the metered parent.
    IOSubObjectSpec sub;
    std::memcpy(&sub, spec, sizeof sub);
    Metered *parent = Self(sub.parent);
    ++parent->meter->opens;
    sub.parent = parent->inner;
    IOObject *element = nullptr;
    IOERR err = parent->inner->Open(&element, openType, &sub, flags);
    if (err != 0) return err;
    *out = MeterObject(element, parent->meter);
    // On null the element has already been closed by MeterObject, so nothing is left open here.
    return *out != nullptr ? 0 : -1;
}

}  // namespace

IOObject *MeterObject(IOObject *inner, HostMeter *meter) {
    Metered *m = new (std::nothrow) Metered{{&Close, &Read, nullptr, &Seek, &Tell, &GetInfo, &Open}, inner, meter};
    if (m == nullptr) {
        // Ownership passed in with the call, so the failure path has to close inner too.
        inner->Close(inner);
        return nullptr;
    }
    return &m->io;
}

MeteredAnswer IdentifyMetered(IOObject *inner) {
    MeteredAnswer answer;
    if (inner == nullptr) return answer;
    IOObject *io = MeterObject(inner, &answer.meter);
    if (io == nullptr) return answer;
    answer.opened = true;
    FIIdHandle(io, &answer.id);
    // The shell writes into answer.meter, a local, so it has to be gone before this function
    // returns.
    io->Close(io);
    return answer;
}

MeteredAnswer IdentifyMetered(const std::string &path) {
    IOObject *file = nullptr;
    if (IOOpen(&file, IOSPEC_PATH, path.c_str(), 0) != 0) return {};
    return IdentifyMetered(file);
}

MeteredAnswer IdentifyMetered(const std::vector<uint8_t> &bytes, const char *name) {
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), name};
    IOObject *memory = nullptr;
    if (IOOpen(&memory, IOSPEC_MEMORY, &spec, 0) != 0) return {};
    return IdentifyMetered(memory);
}

}  // namespace fitest
