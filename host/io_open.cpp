// IOOpen: the host's way in, for a file-system path or a block of memory.
#include <cerrno>

#include "fi/fi_host.h"
#include "host/file_object.h"

namespace {
// Each thread has its own copy, so opens running on several threads do not overwrite one another's
// error.
thread_local int lastOpenError = 0;
}

extern "C" IOERR IOOpen(IOObject **out, uint32_t specType, const void *spec, uint32_t /*flags*/) {
    if (out == nullptr) return -1;
    *out = nullptr;
    // Cleared before the switch because the memory case writes it only on failure, and a success
    // has to read back as 0.
    lastOpenError = 0;
    switch (specType) {
        case IOSPEC_PATH:
            *out = fihost::OpenPathObject(static_cast<const char *>(spec), &lastOpenError);
            break;
        case IOSPEC_REGULAR_PATH:
            *out = fihost::OpenRegularPathObject(static_cast<const char *>(spec), &lastOpenError);
            break;
        case IOSPEC_STATED_PATH: {
            const auto *stated = static_cast<const IOStatedPathSpec *>(spec);
            // Checked here because the next line reads the spec's fields; the other cases pass
            // their pointer on unread.
            if (stated == nullptr) { lastOpenError = EINVAL; break; }
            *out = fihost::OpenStatedPathObject(stated->path, stated->size, &lastOpenError);
            break;
        }
        case IOSPEC_MEMORY:
            *out = fihost::OpenMemoryObject(static_cast<const IOMemorySpec *>(spec));
            if (*out == nullptr) lastOpenError = EINVAL;
            break;
        default:
            lastOpenError = EINVAL;
            break;
    }
    // The answer rests on *out alone, not on lastOpenError.
    return *out != nullptr ? 0 : -1;
}

extern "C" int IOLastOpenError(void) { return lastOpenError; }
