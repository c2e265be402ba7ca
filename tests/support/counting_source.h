// A byte source over memory that counts what the bundled host reads from
// it, for tests that hold the compound-file reader to its costs: the reader
// works on the source directly, below the I/O objects that a metered object
// can see.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fi/fi.h"
#include "host/source.h"

namespace fitest {

struct SourceMeter {
    uint64_t reads = 0;
    uint64_t bytes = 0;
};

class CountingSource final : public fihost::ByteSource {
public:
    CountingSource(std::vector<uint8_t> data, SourceMeter *meter) : data_(std::move(data)), meter_(meter) {}
    IOERR ReadAt(uint64_t pos, void *buffer, uint32_t size, uint32_t *got) override;
    uint64_t Size() const override { return data_.size(); }

private:
    std::vector<uint8_t> data_;
    SourceMeter *meter_;
};

// A host object (as IOOpen makes them) over bytes, its source metered.
IOObject *OpenCounted(std::vector<uint8_t> bytes, SourceMeter *meter, const char *name = "file.bin");

}  // namespace fitest
