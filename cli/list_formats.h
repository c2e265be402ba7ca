// --list-formats: every format ID the library has a name for.
#pragma once

#include "options.h"

namespace fid {

// Writes the catalogue to standard output in the chosen format; false when
// it could not be written.
bool ListFormats(const Options &options);

}  // namespace fid
