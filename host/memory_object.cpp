/*
 * Serves reads straight from a caller's block of memory, without copying it. The source keeps only
 * pointer and size; the position arrives with each read.
 */
#include <cstring>
#include <memory>

#include "host/file_object.h"
#include "host/host_object.h"
#include "host/thread_spare.h"

namespace fihost {
namespace {

class MemorySource final : public ByteSource {
public:
    MemorySource(const void *data, uint32_t size) : data_(static_cast<const uint8_t *>(data)), size_(size) {}

    IOERR ReadAt(uint64_t pos, void *buffer, uint32_t size, uint32_t *got) override {
        *got = 0;
        // Keeps the subtraction below from wrapping. With size_ 10, a read of 4 at 8 gives 2
        // bytes, and one at 10 gives none.
        if (pos >= size_) return 0;
        uint64_t n = size_ - pos;
        if (n > size) n = size;
        std::memcpy(buffer, data_ + pos, n);
        *got = static_cast<uint32_t>(n);
        return 0;
    }
    uint64_t Size() const override { return size_; }

private:
    const uint8_t *data_;
    uint32_t size_;
};

}  // namespace

IOObject *OpenMemoryObject(const IOMemorySpec *spec) {
    // Null data passes with size 0, since ReadAt then returns before touching data_.
    if (spec == nullptr || (spec->data == nullptr && spec->size != 0)) return nullptr;
    std::shared_ptr<ByteSource> source;
    try {
        source = std::allocate_shared<MemorySource>(SpareAllocator<MemorySource>(), spec->data, spec->size);
    } catch (...) {
        return nullptr;
    }
    return NewHostObject(std::move(source), spec->name);
}

}  // namespace fihost
