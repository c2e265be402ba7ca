// Registered media types of the format IDs, for tools that report them.
#include <cstddef>

#include "fi/fi_host.h"

namespace {

struct MediaType {
    uint16_t id;
    const char *type;
};

constexpr const char *kDefaultMediaType = "application/octet-stream";

// Sorted by ID.
constexpr MediaType kMediaTypes[] = {
    {4022, "text/plain"},
};

constexpr bool SortedAndUnique() {
    for (size_t i = 1; i < sizeof kMediaTypes / sizeof kMediaTypes[0]; ++i)
        if (kMediaTypes[i - 1].id >= kMediaTypes[i].id) return false;
    return true;
}
static_assert(SortedAndUnique(), "media types are sorted by ID, one per ID");

}  // namespace

extern "C" const char *UTGetMediaType(uint16_t formatId) {
    size_t lo = 0, hi = sizeof kMediaTypes / sizeof kMediaTypes[0];
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (kMediaTypes[mid].id < formatId) lo = mid + 1;
        else hi = mid;
    }
    if (lo < sizeof kMediaTypes / sizeof kMediaTypes[0] && kMediaTypes[lo].id == formatId)
        return kMediaTypes[lo].type;
    return kDefaultMediaType;
}
