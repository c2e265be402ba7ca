// Raw DEFLATE data (RFC 1951) decompressed into a fixed buffer, for reading
// the start of a small compressed member. Stops when the buffer is full, at
// the end of the last block, or at the first sign of damage; never reads
// outside its input nor writes outside its output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fizip {

enum class InflateEnd {
    kFinished,  // the last block ended
    kFull,      // the output filled up first
    kDamaged,   // the input ran out, or a code or length is invalid
};

struct Inflated {
    size_t length = 0;  // bytes written to the output, valid in every case
    InflateEnd end = InflateEnd::kDamaged;
};

Inflated Inflate(std::span<const uint8_t> in, std::span<uint8_t> out);

}  // namespace fizip
