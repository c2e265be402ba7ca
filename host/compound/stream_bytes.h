// The bytes of one stream of a compound file, read by position: from the
// mini stream in 64-byte mini sectors when the stream is short, from the
// file's own sectors otherwise. A chain that ends before the stream's size
// reads short there.
#pragma once

#include <cstdint>
#include <memory>

#include "host/compound/chain.h"
#include "host/compound/compound_file.h"

namespace fihost::cfb {

class StreamBytes {
public:
    StreamBytes(std::shared_ptr<CompoundFile> file, const Entry &entry);

    uint64_t Size() const { return size_; }
    // Up to size bytes at pos into buffer; *got fewer at the end of the
    // stream or where its chain ends.
    void ReadAt(uint64_t pos, void *buffer, uint32_t size, uint32_t *got);

private:
    bool UnitOffset(uint32_t index, uint64_t *offset);

    std::shared_ptr<CompoundFile> file_;
    bool mini_;
    uint64_t size_;
    uint32_t unitSize_;
    Chain chain_;
    NextLink next_;
};

}  // namespace fihost::cfb
