#include "host/compound/chain.h"

namespace fihost::cfb {

Chain::Chain(uint32_t first, uint32_t placeCount, uint32_t maxLength)
    : placeCount_(placeCount), maxLength_(maxLength) {
    if (first < placeCount_ && maxLength_ > 0) {
        places_.push_back(first);
        seen_.insert(first);
    } else {
        ended_ = true;
    }
}

bool Chain::Grow(const NextLink &next) {
    if (ended_ || places_.size() >= maxLength_) {
        ended_ = true;
        return false;
    }
    uint32_t link = 0;
    // An end marker, any other marker and a place outside the file all end
    // the chain alike: none of them names a sector that can be read.
    if (!next(places_.back(), &link) || link >= placeCount_ || !seen_.insert(link).second) {
        ended_ = true;
        return false;
    }
    places_.push_back(link);
    return true;
}

bool Chain::At(uint32_t index, const NextLink &next, uint32_t *place) {
    while (index >= places_.size()) {
        if (!Grow(next)) return false;
    }
    *place = places_[index];
    return true;
}

}  // namespace fihost::cfb
