// The string table: the display name of every format ID that identification
// can return, under the key (ID OR 0x10000).
#include "host/strings.h"

#include <cstring>

#include "fi/fi_host.h"

namespace fihost {

constexpr uint32_t kNameKeyBit = 0x10000;

namespace {

// Sorted by ID.
constexpr FormatName kNames[] = {
    {1999, "Unidentified"},
    {4022, "Plain text"},
};

constexpr bool SortedAndUnique() {
    for (size_t i = 1; i < sizeof kNames / sizeof kNames[0]; ++i)
        if (kNames[i - 1].id >= kNames[i].id) return false;
    return true;
}
static_assert(SortedAndUnique(), "names are sorted by ID, one per ID");

}  // namespace

const char *DisplayName(uint16_t id) {
    size_t lo = 0, hi = sizeof kNames / sizeof kNames[0];
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (kNames[mid].id < id) lo = mid + 1;
        else hi = mid;
    }
    return (lo < sizeof kNames / sizeof kNames[0] && kNames[lo].id == id) ? kNames[lo].name : nullptr;
}

}  // namespace fihost

extern "C" IOERR UTGetString(uint32_t key, char *buffer, uint32_t size, uint32_t /*reserved*/) {
    if ((key & ~uint32_t{0xFFFF}) != fihost::kNameKeyBit || buffer == nullptr || size == 0) return -1;
    const char *name = fihost::DisplayName(static_cast<uint16_t>(key & 0xFFFF));
    if (name == nullptr) return -1;
    size_t len = std::strlen(name);
    if (len >= size) len = size - 1;
    std::memcpy(buffer, name, len);
    buffer[len] = '\0';
    return 0;
}
