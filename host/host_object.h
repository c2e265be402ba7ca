// The I/O object that IOOpen hands out for a path or a block of memory.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "fi/fi.h"
#include "host/source.h"

namespace fihost {

namespace cfb {
class CompoundFile;
}

inline constexpr size_t kNameSize = 256;

struct HostObject {
    IOObject io;                      // first, so an IOObject pointer is a HostObject pointer
    std::shared_ptr<ByteSource> source;
    uint64_t pos = 0;
    char name[kNameSize];             // NUL-padded to its end; written whole by NewHostObject
    bool storageProbed = false;       // whether the content has been looked at as a compound file
    std::shared_ptr<cfb::CompoundFile> storage;  // set when the content is a usable compound file
};
static_assert(std::is_standard_layout_v<HostObject>, "an IOObject pointer must convert to its HostObject");

// A new object over source, reporting the last path component of name.
IOObject *NewHostObject(std::shared_ptr<ByteSource> source, const char *name);

// Moves a 64-bit position by a mode and a signed offset; false when the
// result would be negative or unrepresentable.
bool MovePosition(uint64_t current, uint64_t size, uint16_t mode, int32_t offset, uint64_t *result);

// Answers Tell for a 64-bit position: fails rather than truncate past 4 GiB.
IOERR TellPosition(uint64_t pos, uint32_t *out);

}  // namespace fihost
