// The display names of formats, asked of the library once for each format
// and kept, so that no outcome copies one.
#pragma once

#include <cstdint>
#include <string_view>

namespace fid {

// The display name of id ("" when it has none), valid as long as the
// program runs. Safe to call from any thread.
std::string_view FormatName(uint16_t id);

}  // namespace fid
