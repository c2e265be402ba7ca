// One CSV field as RFC 4180 writes it.
#pragma once

#include <string>
#include <string_view>

namespace fid {

inline constexpr const char *kCsvLineEnd = "\r\n";

// Appends field, quoted when it holds a comma, a quote, CR or LF, with its
// quotes doubled.
void AppendCsvField(std::string &out, std::string_view field);

}  // namespace fid
