// Identification of a path, a block of memory or an opened object, with the
// given FI_IDFLAG_... bits. None of these touches Python: callers release
// the GIL around them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fi/fi.h"
#include "outcome.h"

namespace fipy {

Outcome IdentifyPath(const char *path, uint32_t flags);
Outcome IdentifyMemory(const void *data, uint32_t size, uint32_t flags);
// io stays the caller's; it is left where identification leaves it (at 0).
Outcome IdentifyObject(IOObject *io, uint32_t flags);

}  // namespace fipy
