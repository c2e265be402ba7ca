// Display names of the format IDs, as the registry gives them.
#pragma once

#include <cstdint>

namespace fihost {

// The display name of a format ID, or null when it has none.
const char *DisplayName(uint16_t id);

}  // namespace fihost
