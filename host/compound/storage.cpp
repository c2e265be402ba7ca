// The structured-storage side of the file and memory objects.
#include "host/compound/storage.h"

#include <cstring>

#include "host/compound/compound_file.h"
#include "host/compound/element_object.h"

namespace fihost {

std::shared_ptr<cfb::CompoundFile> ProbeCompoundFile(const std::shared_ptr<ByteSource> &source) {
    return cfb::CompoundFile::Open(source);
}

void RootClassId(const cfb::CompoundFile &file, uint8_t out[16]) {
    std::memcpy(out, file.Root().classId, cfb::kClassIdSize);
}

// Dereferences file for its root entry, so file must not be null: the result of ProbeCompoundFile
// has to be tested first, as Open in host_object.cpp does through Storage.
IOERR OpenRootElement(const std::shared_ptr<cfb::CompoundFile> &file, uint32_t openType, const char *name,
                      IOObject **out) {
    return cfb::OpenChild(file, file->Root(), openType, name, out);
}

}  // namespace fihost
