// Media types of the format IDs, for tools that report them; the registry
// holds them beside each format's name.
#include "fi/fi_host.h"
#include "formats/registry.h"

namespace {

constexpr const char *kDefaultMediaType = "application/octet-stream";

}  // namespace

extern "C" const char *UTGetMediaType(uint16_t formatId) {
    const fiformat::Format *format = fiformat::Find(formatId);
    return format != nullptr ? format->mediaType : kDefaultMediaType;
}
