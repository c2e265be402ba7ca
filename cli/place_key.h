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

// The lowest bit of low is set where the key does not hold the whole place
// (deeper than its lanes, or a level too large for its lane), so that equal
// keys without it are equal places. Set only where the lanes above it agree
// with a place that the key holds whole, which then ends first: the bit
// orders the two as their places do.
inline constexpr uint64_t kPlaceKeyNotWhole = 1;

struct PlaceKey {
    uint64_t high = 0, low = 0;
    bool Whole() const { return (low & kPlaceKeyNotWhole) == 0; }
};

PlaceKey KeyOfPlace(std::span<const uint64_t> place);

// Whether two keys alone tell how their places stand: told apart, or equal
// keys of whole places.
inline bool KeysTell(const PlaceKey &a, const PlaceKey &b) { return a.high != b.high || a.low != b.low || a.Whole(); }

// a before b, for keys that tell.
inline bool KeyBefore(const PlaceKey &a, const PlaceKey &b) { return a.high != b.high ? a.high < b.high : a.low < b.low; }

// a before b in input order, the places read only where the keys cannot tell.
inline bool PlaceBefore(const PlaceKey &a, std::span<const uint64_t> aPlace, const PlaceKey &b,
                        std::span<const uint64_t> bPlace) {
    if (KeysTell(a, b)) return KeyBefore(a, b);
    return std::lexicographical_compare(aPlace.begin(), aPlace.end(), bPlace.begin(), bPlace.end());
}

}  // namespace fid
