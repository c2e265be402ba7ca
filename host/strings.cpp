// The string table: the display name of every format ID that identification
// can return, under the key (ID OR 0x10000), and of no other ID. The names
// come from the registry.
#include "host/strings.h"

#include <cstring>

#include "fi/fi_host.h"
#include "formats/registry.h"

namespace fihost {

constexpr uint32_t kNameKeyBit = 0x10000;

const char *DisplayName(uint16_t id) {
    const fiformat::Format *format = fiformat::Find(id);
    return format != nullptr ? format->name : nullptr;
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
