/*
 * Serves bytes from memory as a host source and adds up reads and delivered bytes in a meter the
 * caller owns and must keep alive.
 */
#include "support/counting_source.h"

#include <cstring>

#include "host/host_object.h"

namespace fitest {

IOERR CountingSource::ReadAt(uint64_t pos, void *buffer, uint32_t size, uint32_t *got) {
    ++meter_->reads;
    *got = 0;
    // A read at or past the end succeeds with zero bytes and still counts.
    if (pos >= data_.size()) return 0;
    uint64_t n = data_.size() - pos;
    if (n > size) n = size;
    std::memcpy(buffer, data_.data() + pos, size_t(n));
    *got = uint32_t(n);
    meter_->bytes += n;
    return 0;
}

IOObject *OpenCounted(std::vector<uint8_t> bytes, SourceMeter *meter, const char *name) {
    return fihost::NewHostObject(std::make_shared<CountingSource>(std::move(bytes), meter), name);
}

}  // namespace fitest
