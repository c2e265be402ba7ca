#include "place_key.h"

#include <algorithm>

namespace fid {
namespace {

// The first level (the input given) has a lane of 32 bits, the next six
// 16 bits each: three lanes in the high word, four in the low one.
constexpr size_t kLanes = 7;
constexpr unsigned kLaneBits[kLanes] = {32, 16, 16, 16, 16, 16, 16};
constexpr unsigned kLaneShift[kLanes] = {32, 16, 0, 48, 32, 16, 0};
constexpr size_t kLanesInHigh = 3;

constexpr bool LanesFillTheWords() {
    unsigned high = 0, low = 0;
    for (size_t i = 0; i < kLanes; ++i) (i < kLanesInHigh ? high : low) += kLaneBits[i];
    return high == 64 && low == 64;
}
static_assert(LanesFillTheWords(), "the lanes fill both words, each lane once");

}  // namespace

// A level is kept as its value plus one, so that a place that ends there
// sorts before every place that goes on (0: no level). A value too large
// for its lane fills the lane, and the key stops there: keys that agree up
// to it are then told apart by their places.
PlaceKey KeyOfPlace(std::span<const uint64_t> place) {
    PlaceKey key;
    size_t levels = std::min(place.size(), kLanes);
    key.whole = place.size() <= kLanes;
    for (size_t i = 0; i < levels; ++i) {
        const uint64_t full = (uint64_t{1} << kLaneBits[i]) - 1;
        bool fits = place[i] < full - 1;
        uint64_t lane = fits ? place[i] + 1 : full;
        (i < kLanesInHigh ? key.high : key.low) |= lane << kLaneShift[i];
        if (!fits) {
            key.whole = false;
            break;
        }
    }
    return key;
}

}  // namespace fid
