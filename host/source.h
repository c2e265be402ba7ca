// Where a host object's bytes come from: a file or a block of memory.
#pragma once

#include <cstdint>

#include "fi/fi.h"

namespace fihost {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to size bytes at pos; *got 0 at or past the end. Non-zero on a read error.
    virtual IOERR ReadAt(uint64_t pos, void *buffer, uint32_t size, uint32_t *got) = 0;
    virtual uint64_t Size() const = 0;
};

}  // namespace fihost
