// Display names and media types of the format IDs, compiled into the host.
#pragma once

#include <cstdint>

namespace fihost {

struct FormatName {
    uint16_t id;
    const char *name;
};

// The display name of a format ID, or null when it has none.
const char *DisplayName(uint16_t id);

}  // namespace fihost
