// A chain of sectors (or of mini sectors) followed link by link, as far as
// it is needed and never further than it can be long.
//
// The places found so far are kept, so that going back costs nothing and a
// link that leads to a place already in the chain is seen as the loop it is.
// A chain ends at its end marker, at a link that names no place in the file,
// at a link that cannot be read, at a loop, or at its longest possible
// length; whatever lies beyond that end cannot be reached.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

namespace fihost::cfb {

// Reads the link that follows place; false when it cannot be read.
using NextLink = std::function<bool(uint32_t place, uint32_t *next)>;

class Chain {
public:
    // first: the chain's first place; placeCount: places are below it;
    // maxLength: the most places the chain may have.
    Chain(uint32_t first, uint32_t placeCount, uint32_t maxLength);

    // The place at position index of the chain, following links with next
    // as far as needed; false when the chain ends before index.
    bool At(uint32_t index, const NextLink &next, uint32_t *place);

private:
    bool Grow(const NextLink &next);

    std::vector<uint32_t> places_;
    std::unordered_set<uint32_t> seen_;
    uint32_t placeCount_;
    uint32_t maxLength_;
    bool ended_ = false;
};

}  // namespace fihost::cfb
