// The structured-storage side of a host object: a compound file read in
// place from the object's byte source.
#pragma once

#include <cstdint>
#include <memory>

#include "fi/fi.h"
#include "host/source.h"

namespace fihost {

namespace cfb {
class CompoundFile;
}

// Reads the header and directory of the compound file held by source; null
// when source does not hold a usable one.
std::shared_ptr<cfb::CompoundFile> ProbeCompoundFile(const std::shared_ptr<ByteSource> &source);

// The root storage's class ID, in the binary layout.
void RootClassId(const cfb::CompoundFile &file, uint8_t out[16]);

// Opens the child of the root storage called name (8-bit name, each byte one
// UTF-16 code unit) as a stream (IOOPEN_STREAM) or a sub-storage (IOOPEN_STORAGE).
IOERR OpenRootElement(const std::shared_ptr<cfb::CompoundFile> &file, uint32_t openType, const char *name,
                      IOObject **out);

}  // namespace fihost
