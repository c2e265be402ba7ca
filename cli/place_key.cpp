#include "place_key.h"

#include <algorithm>

namespace fid {
namespace {

// The first level (the input given) has a lane of 32 bits, the next five
// 16 bits each and the seventh 15, above the bit that marks a key holding
// less than the whole place: three lanes in the high word, four in the low.
constexpr size_t kLanes = 7;
constexpr unsigned kLaneBits[kLanes] = {32, 16, 16, 16, 16, 16, 15};
constexpr unsigned kLaneShift[kLanes] = {32, 16, 0, 48, 32, 16, 1};
constexpr size_t kLanesInHigh = 3;

constexpr bool LanesFillTheWords() {
    uint64_t high = 0, low = 0;
    for (size_t i = 0; i < kLanes; ++i) {
        uint64_t lane = ((uint64_t{1} << kLaneBits[i]) - 1) << kLaneShift[i];
        uint64_t &word = i < kLanesInHigh ? high : low;
        if ((word & lane) != 0) return false;
        word |= lane;
    }
    return high == ~uint64_t{0} && low == ~kPlaceKeyNotWhole;
}
static_assert(LanesFillTheWords(), "the lanes fill both words but the mark, each once, none over another");

}  // namespace

// A level is kept as its value plus one, so that a place that ends there
// sorts before every place that goes on (0: no level). A value too large
// for its lane fills the lane, and the key stops there: keys that agree up
// to it are then told apart by their places.
PlaceKey KeyOfPlace(std::span<const uint64_t> place) {
    PlaceKey key;
    size_t levels = std::min(place.size(), kLanes);
    if (place.size() > kLanes) key.low |= kPlaceKeyNotWhole;
    for (size_t i = 0; i < levels; ++i) {
        const uint64_t full = (uint64_t{1} << kLaneBits[i]) - 1;
        bool fits = place[i] < full - 1;
        uint64_t lane = fits ? place[i] + 1 : full;
        (i < kLanesInHigh ? key.high : key.low) |= lane << kLaneShift[i];
        if (!fits) {
            key.low |= kPlaceKeyNotWhole;
            break;
        }
    }
    return key;
}

}  // namespace fid
