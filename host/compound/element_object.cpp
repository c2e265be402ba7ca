#include "host/compound/element_object.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

#include "host/compound/stream_bytes.h"
#include "host/host_object.h"
#include "host/sub_object_request.h"

namespace fihost::cfb {
namespace {

constexpr IOERR kOk = 0;
constexpr IOERR kFail = -1;
constexpr char kUnrepresentable = '?';  // a name unit beyond 8 bits, in a reported name
constexpr uint16_t kMaxByteUnit = 0xFF;

// What an element knows. Its members (a stream's reader holds a
// std::function) are not standard-layout, so it lives behind the object the
// caller sees rather than in it.
struct ElementState {
    std::shared_ptr<CompoundFile> file;
    Entry entry;
    std::optional<StreamBytes> bytes;  // streams only
    uint64_t pos = 0;
};

// The object handed out: the IOObject first in a standard-layout struct, so
// that an IOObject pointer and a pointer to its wrapper convert both ways.
struct ElementObject {
    IOObject io;
    ElementState *state;  // owned; deleted by Close
};
static_assert(std::is_standard_layout_v<ElementObject>, "an IOObject pointer must convert to its wrapper");
static_assert(offsetof(ElementObject, io) == 0, "the IOObject must come first");

ElementState *Self(IOObject *io) { return reinterpret_cast<ElementObject *>(io)->state; }

bool IsStorage(const ElementState *self) { return !self->bytes.has_value(); }

uint64_t ByteSize(const ElementState *self) { return self->bytes ? self->bytes->Size() : 0; }

IOERR Close(IOObject *io) {
    auto *object = reinterpret_cast<ElementObject *>(io);
    delete object->state;
    delete object;
    return kOk;
}

IOERR Read(IOObject *io, void *buffer, uint32_t size, uint32_t *count) {
    ElementState *self = Self(io);
    if (count == nullptr) return kFail;
    *count = 0;
    if (!self->bytes) return kOk;  // a storage reads as empty
    try {
        self->bytes->ReadAt(self->pos, buffer, size, count);
    } catch (...) {
        *count = 0;
        return kFail;
    }
    self->pos += *count;
    return kOk;
}

IOERR Seek(IOObject *io, uint16_t mode, int32_t offset) {
    ElementState *self = Self(io);
    uint64_t target = 0;
    if (!MovePosition(self->pos, ByteSize(self), mode, offset, &target)) return kFail;
    self->pos = target;
    return kOk;
}

IOERR Tell(IOObject *io, uint32_t *position) { return TellPosition(Self(io)->pos, position); }

void ReportName(const Entry &entry, char *out) {
    size_t i = 0;
    for (; i < entry.nameLength && i + 1 < kNameSize; ++i) {
        uint16_t unit = entry.name[i];
        out[i] = unit <= kMaxByteUnit ? char(unit) : kUnrepresentable;
    }
    out[i] = '\0';
}

IOERR GetInfo(IOObject *io, uint32_t infoId, void *out) {
    ElementState *self = Self(io);
    switch (infoId) {
        case IOINFO_NAME:
            if (out == nullptr) return kFail;
            ReportName(self->entry, static_cast<char *>(out));
            return kOk;
        case IOINFO_ISSTORAGE:
            return IsStorage(self) ? kOk : kFail;
        case IOINFO_CLASSID:
            if (out == nullptr || !IsStorage(self)) return kFail;
            std::memcpy(out, self->entry.classId, kClassIdSize);
            return kOk;
        default:
            return kFail;
    }
}

IOERR Open(IOObject **out, uint32_t openType, void *spec, uint32_t /*flags*/) {
    char name[sizeof(IOSubObjectSpec::name)];
    IOObject *parent = RequestParent(out, spec, &Open, name);
    if (parent == nullptr) return kFail;
    ElementState *self = Self(parent);
    if (!IsStorage(self)) return kFail;
    try {
        return OpenChild(self->file, self->entry, openType, name, out);
    } catch (...) {
        return kFail;
    }
}

bool TypeForOpen(uint32_t openType, uint8_t *type) {
    switch (openType) {
        case IOOPEN_STREAM: *type = kTypeStream; return true;
        case IOOPEN_STORAGE: *type = kTypeStorage; return true;
        default: return false;
    }
}

// Each byte of the request is one code unit; a name longer than an entry
// can hold names nothing.
bool NameUnits(const char *name, uint16_t *units, size_t *length) {
    size_t n = std::strlen(name);
    if (n >= kEntryNameUnits) return false;
    for (size_t i = 0; i < n; ++i) units[i] = static_cast<uint8_t>(name[i]);
    *length = n;
    return true;
}

}  // namespace

IOERR OpenChild(const std::shared_ptr<CompoundFile> &file, const Entry &parent, uint32_t openType, const char *name,
                IOObject **out) {
    *out = nullptr;
    uint8_t type = kTypeEmpty;
    uint16_t units[kEntryNameUnits];
    size_t length = 0;
    Entry child;
    if (!TypeForOpen(openType, &type) || !NameUnits(name, units, &length) ||
        !file->FindChild(parent, units, length, type, &child)) {
        return kFail;
    }
    std::unique_ptr<ElementState> state(new (std::nothrow) ElementState);
    if (state == nullptr) return kFail;
    state->file = file;
    state->entry = child;
    if (type == kTypeStream) state->bytes.emplace(file, child);
    auto *element = new (std::nothrow) ElementObject{IOObject{&Close, &Read, nullptr, &Seek, &Tell, &GetInfo, &Open},
                                                      state.get()};
    if (element == nullptr) return kFail;
    state.release();
    *out = &element->io;
    return kOk;
}

}  // namespace fihost::cfb
