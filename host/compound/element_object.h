// The I/O objects for the elements of a compound file: a stream reads its
// bytes; a sub-storage has no bytes of its own, answers as a storage with
// its class ID, and opens its own children.
#pragma once

#include <cstdint>
#include <memory>

#include "fi/fi.h"
#include "host/compound/compound_file.h"

namespace fihost::cfb {

// Opens the child of storage entry parent called name (8-bit, each byte one
// UTF-16 code unit) as a stream (IOOPEN_STREAM) or a sub-storage
// (IOOPEN_STORAGE). 0 and a new object in *out on success.
IOERR OpenChild(const std::shared_ptr<CompoundFile> &file, const Entry &parent, uint32_t openType, const char *name,
                IOObject **out);

}  // namespace fihost::cfb
