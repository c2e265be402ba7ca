/*
 * Puts the IOObject function table on top of a byte source. Read, Seek and Tell share one 64-bit
 * position in the object, while GetInfo and Open go through Storage, which looks for a compound
 * file on first need and keeps the answer. NewHostObject builds the object in memory taken from
 * ThreadSpare, and Close destroys it and gives that memory back.
 */
#include "host/host_object.h"

#include <cstring>
#include <new>

#include "host/compound/storage.h"
#include "host/sub_object_request.h"
#include "host/thread_spare.h"

namespace fihost {
namespace {

constexpr IOERR kOk = 0;
constexpr IOERR kFail = -1;
constexpr uint64_t kMaxTellable = 0xFFFFFFFFu;

// Undoes the &self->io that NewHostObject hands out, which works only while io stands at the very
// start of HostObject.
HostObject *Self(IOObject *io) { return reinterpret_cast<HostObject *>(io); }

// The object's memory is its thread's spare for the next one it opens.
IOERR Close(IOObject *io) {
    HostObject *self = Self(io);
    // Placement new built the object, so its destructor is called by hand, and before the memory
    // is given back.
    self->~HostObject();
    ThreadSpare<HostObject>::GiveBack(self);
    return kOk;
}

IOERR Read(IOObject *io, void *buffer, uint32_t size, uint32_t *count) {
    HostObject *self = Self(io);
    *count = 0;
    uint32_t got = 0;
    // A failed read leaves the position unmoved and the count zero; a short one advances by just
    // the bytes got.
    if (self->source->ReadAt(self->pos, buffer, size, &got) != 0) return kFail;
    self->pos += got;
    *count = got;
    return kOk;
}

IOERR Seek(IOObject *io, uint16_t mode, int32_t offset) {
    HostObject *self = Self(io);
    uint64_t target = 0;
    // Only a seek from the end needs the size, which a source may not know yet.
    uint64_t size = mode == IOSEEK_END ? self->source->Size() : 0;
    if (!MovePosition(self->pos, size, mode, offset, &target)) return kFail;
    self->pos = target;
    return kOk;
}

IOERR Tell(IOObject *io, uint32_t *position) { return TellPosition(Self(io)->pos, position); }

cfb::CompoundFile *Storage(HostObject *self) {
    if (!self->storageProbed) {
        // Set before the probe, so that a source found not to be a storage, or a probe that threw,
        // is not probed again.
        self->storageProbed = true;
        try {
            self->storage = ProbeCompoundFile(self->source);
        } catch (...) {
            self->storage = nullptr;
        }
    }
    return self->storage.get();
}

IOERR GetInfo(IOObject *io, uint32_t infoId, void *out) {
    HostObject *self = Self(io);
    switch (infoId) {
        case IOINFO_NAME:
            if (out == nullptr) return kFail;
            std::memcpy(out, self->name, kNameSize);
            return kOk;
        case IOINFO_ISSTORAGE:
            return Storage(self) != nullptr ? kOk : kFail;
        case IOINFO_CLASSID:
            if (out == nullptr || Storage(self) == nullptr) return kFail;
            RootClassId(*self->storage, static_cast<uint8_t *>(out));
            return kOk;
        default:
            return kFail;
    }
}

IOERR Open(IOObject **out, uint32_t openType, void *spec, uint32_t /*flags*/) {
    char name[sizeof(IOSubObjectSpec::name)];
    IOObject *parent = RequestParent(out, spec, &Open, name);
    if (parent == nullptr) return kFail;
    HostObject *self = Self(parent);
    // Besides refusing plain files, this fills self->storage, which OpenRootElement dereferences.
    if (Storage(self) == nullptr) return kFail;
    try {
        return OpenRootElement(self->storage, openType, name, out);
    } catch (...) {
        return kFail;
    }
}

const char *LastComponent(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// The last component of path (none for null), cut to what the buffer holds
// with its NUL, and NULs to the buffer's end: the object's memory may have
// named another file before.
void SetName(char (&name)[kNameSize], const char *path) {
    size_t length = 0;
    if (path != nullptr) {
        const char *last = LastComponent(path);
        // Stopping at kNameSize - 1 leaves the memset below at least one byte to clear, so the
        // name always ends in a NUL.
        length = ::strnlen(last, kNameSize - 1);
        std::memcpy(name, last, length);
    }
    std::memset(name + length, 0, kNameSize - length);
}

}  // namespace

// Works out a seek target without touching any object; on false *result is not written. A target
// past size is allowed, but one before 0 is not: from 10, an offset of -10 gives 0 and -11 fails.
bool MovePosition(uint64_t current, uint64_t size, uint16_t mode, int32_t offset, uint64_t *result) {
    uint64_t base = 0;
    switch (mode) {
        case IOSEEK_SET: base = 0; break;
        case IOSEEK_CUR: base = current; break;
        case IOSEEK_END: base = size; break;
        default: return false;
    }
    if (offset < 0) {
        // Widened before the negation, since -2147483648 has no positive counterpart in int32_t.
        uint64_t back = uint64_t(-int64_t(offset));
        if (back > base) return false;
        *result = base - back;
    } else {
        if (base > UINT64_MAX - uint64_t(offset)) return false;
        *result = base + uint64_t(offset);
    }
    return true;
}

IOERR TellPosition(uint64_t pos, uint32_t *out) {
    // Seeks can carry the position past 32 bits; failing is better than a cut value, as
    // 0x100000000 would come out as 0.
    if (out == nullptr || pos > kMaxTellable) return kFail;
    *out = static_cast<uint32_t>(pos);
    return kOk;
}

IOObject *NewHostObject(std::shared_ptr<ByteSource> source, const char *name) {
    void *memory = ThreadSpare<HostObject>::Take();
    if (memory == nullptr) return nullptr;
    auto *self = new (memory) HostObject;
    self->io = IOObject{&Close, &Read, nullptr, &Seek, &Tell, &GetInfo, &Open};
    self->source = std::move(source);
    SetName(self->name, name);
    return &self->io;
}

}  // namespace fihost
