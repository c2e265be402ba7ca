// Standard input made something the library can identify (it seeks, and a
// pipe cannot): a regular file redirected to it is opened as it is; other
// input is taken into memory, and past a limit spooled to an unlinked
// temporary file.
#pragma once

#include <unistd.h>

#include <cstddef>

#include "outcome.h"

namespace fid {

// How much of piped input fid keeps in memory; the rest goes to a file.
inline constexpr size_t kStandardInputMemoryLimit = size_t{64} << 20;   // 64 MiB

// The input for the path "-" read from fd: its bytes in memory, the file
// behind it, or a failure saying why not. spoolFolder: where a temporary
// file may go ($TMPDIR, else /tmp, when null).
Input ReadStandardInput(int fd = STDIN_FILENO, size_t memoryLimit = kStandardInputMemoryLimit,
                        const char *spoolFolder = nullptr);

}  // namespace fid
