#include "identify.h"

#include <sys/stat.h>

#include <cerrno>
#include <new>

#include "fi/fi_host.h"
#include "thread_options.h"

namespace fipy {
namespace {

constexpr uint32_t kOpenFlags = 1;

Outcome Failed(int error) {
    Outcome outcome;
    outcome.error = error;
    return outcome;
}

int OpenError() {
    int error = IOLastOpenError();
    if (error == ENOTSUP) return kNotRegularFile;
    return error != 0 ? error : EIO;
}

// Why a path must not even be opened; 0 for a regular file.
int RefusalFor(mode_t mode) {
    if (S_ISREG(mode)) return 0;
    if (S_ISDIR(mode)) return EISDIR;
    return kNotRegularFile;
}

Outcome Run(IOObject *io, uint32_t flags) {
    Outcome outcome;
    try {
        FlagsScope scope(flags);
        if (FIIdHandleExplain(io, &outcome.id, &outcome.why) != 0) outcome.error = kOutOfMemory;
    } catch (const std::bad_alloc &) {
        outcome.error = kOutOfMemory;
    }
    return outcome;
}

Outcome OpenAndRun(uint32_t specType, const void *spec, uint32_t flags) {
    IOObject *io = nullptr;
    if (IOOpen(&io, specType, spec, kOpenFlags) != 0 || io == nullptr) return Failed(OpenError());
    Outcome outcome = Run(io, flags);
    io->Close(io);
    return outcome;
}

}  // namespace

Outcome IdentifyPath(const char *path, uint32_t flags) {
    // Look before opening: opening some devices already does something.
    // What the look found goes to the host, which need not look again: it
    // opens without blocking and refuses what its first read finds to be a
    // folder or a FIFO, so a path that turns into one meanwhile is not
    // waited on either.
    struct stat st;
    if (::stat(path, &st) != 0) return Failed(errno);
    if (int refusal = RefusalFor(st.st_mode); refusal != 0) return Failed(refusal);
    IOStatedPathSpec spec{path, static_cast<uint64_t>(st.st_size)};
    return OpenAndRun(IOSPEC_STATED_PATH, &spec, flags);
}

Outcome IdentifyMemory(const void *data, uint32_t size, uint32_t flags) {
    static const unsigned char kNoBytes = 0;
    IOMemorySpec spec{size != 0 ? data : &kNoBytes, size, nullptr};
    return OpenAndRun(IOSPEC_MEMORY, &spec, flags);
}

Outcome IdentifyObject(IOObject *io, uint32_t flags) { return Run(io, flags); }

}  // namespace fipy
