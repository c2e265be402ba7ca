// A place in the walk's window (the number of the input given, then the
// index in each folder on the way down) packed into two words that order
// as the place does wherever they differ: the window's ready pieces are
// compared under its lock, and reading two places for each comparison went
// to memory for pieces made long before on other processors.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace fid {

struct PlaceKey {
    uint64_t high = 0, low = 0;
    bool whole = true;  // the key holds the whole place: equal keys are equal places
};

PlaceKey KeyOfPlace(std::span<const uint64_t> place);

// a before b in input order, the places read only where the keys cannot tell.
inline bool PlaceBefore(const PlaceKey &a, std::span<const uint64_t> aPlace, const PlaceKey &b,
                        std::span<const uint64_t> bPlace) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    if (a.whole && b.whole) return false;
    return std::lexicographical_compare(aPlace.begin(), aPlace.end(), bPlace.begin(), bPlace.end());
}

}  // namespace fid
