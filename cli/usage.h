// What fid says about itself: --help and --version.
#pragma once

#include <cstdio>

namespace fid {

void PrintHelp(std::FILE *to);
void PrintVersion(std::FILE *to);
// The one-line hint after a usage error.
void PrintUsageHint(std::FILE *to);

}  // namespace fid
