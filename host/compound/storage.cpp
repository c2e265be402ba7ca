// Placeholder until the compound-file reader exists: nothing is a storage.
#include "host/compound/storage.h"

namespace fihost {

std::shared_ptr<CompoundFile> ProbeCompoundFile(const std::shared_ptr<ByteSource> &) { return nullptr; }

void RootClassId(const CompoundFile &, uint8_t out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = 0;
}

IOERR OpenRootElement(const std::shared_ptr<CompoundFile> &, uint32_t, const char *, IOObject **) { return -1; }

}  // namespace fihost
