/*
 * Marks the thread as identifying; a refused guard's destructor never runs, so the outer guard's
 * mark stays.
 */
#include "reentry.h"

#include <stdexcept>

namespace fipy {
namespace {
thread_local bool identifying = false;
}

ReentryGuard::ReentryGuard() {
    if (identifying)
        throw std::runtime_error("fid was called from a file object's method during an identification");
    identifying = true;
}

ReentryGuard::~ReentryGuard() { identifying = false; }

}  // namespace fipy
