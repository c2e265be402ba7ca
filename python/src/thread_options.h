// Identification flags for one call, on the calling thread only.
#pragma once

#include <cstdint>

#include "fi/fi.h"

namespace fipy {

// While it lives, the option set that the library asks the host for
// (UTGetGlobalOptionSet) is, on this thread, one that holds these
// FI_IDFLAG_... bits; other threads see their own, or the process's.
// Scopes nest: the outer one's flags are back when the inner one ends.
class FlagsScope {
public:
    explicit FlagsScope(uint32_t flags);  // throws std::bad_alloc on a thread's first call only
    ~FlagsScope();
    FlagsScope(const FlagsScope &) = delete;
    FlagsScope &operator=(const FlagsScope &) = delete;

private:
    uint32_t previousFlags_ = 0;
    UTOptionSet *previousSet_ = nullptr;  // this thread's stand-in set before the scope
};

}  // namespace fipy
