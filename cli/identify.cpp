#include "identify.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "explanation.h"
#include "format_name.h"
#include "fi/fi_host.h"

namespace fid {
namespace {

constexpr uint32_t kOpenFlags = 1;

std::string OpenFailureReason() {
    int err = IOLastOpenError();
    if (err == ENOTSUP) return "not a regular file";
    if (err == 0) return "cannot be opened";
    return std::strerror(err);
}

// The size of an opened object, from a seek to its end; 0 when it will not say.
uint64_t ObjectSize(IOObject *io) {
    uint32_t end = 0;
    if (io->Seek(io, IOSEEK_END, 0) != 0 || io->Tell(io, &end) != 0) end = 0;
    io->Seek(io, IOSEEK_SET, 0);
    return end;
}

// Runs the library over an opened object and fills in what the output wants.
void IdentifyObject(IOObject *io, bool withEvidence, Outcome &outcome) {
    uint16_t id = 0;
    if (FIIdHandleExplain(io, &id, &outcome.why) != 0) {
        outcome.error = "out of memory";
        return;
    }
    outcome.identified = true;
    outcome.id = id;
    outcome.name = FormatName(id);
    outcome.mediaType = UTGetMediaType(id);
    // The size is evidence (the bytes the text heuristic saw, a report's
    // totals): a plain listing does not ask, which on a file longer than
    // its first block is a system call of its own.
    if (!withEvidence) return;
    outcome.size = ObjectSize(io);
    FillEvidence(outcome);
}

// name: the file name the object reports, so that extensions still count.
void IdentifyMemory(const uint8_t *data, size_t size, const char *name, bool withEvidence, Outcome &outcome) {
    IOMemorySpec spec{data, static_cast<uint32_t>(size), name};
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, kOpenFlags) != 0 || io == nullptr) {
        outcome.error = OpenFailureReason();
        return;
    }
    IdentifyObject(io, withEvidence, outcome);
    io->Close(io);
}

void IdentifyOpened(IOObject *io, bool withEvidence, Outcome &outcome) {
    if (io == nullptr) {
        outcome.error = OpenFailureReason();
        return;
    }
    IdentifyObject(io, withEvidence, outcome);
    io->Close(io);
}

// outcome.path holds the input's path already.
void IdentifyPath(const Input &input, bool withEvidence, Outcome &outcome) {
    const std::string &toOpen = input.openPath.empty() ? outcome.path : input.openPath;
    const char *path = toOpen.c_str();
    IOObject *io = nullptr;
    // The host opens with O_NONBLOCK and refuses anything but a regular
    // file, so a path that turned into a FIFO meanwhile is not waited on.
    // It reads only the places identification asks for; where sizes are
    // what reading finds, it does not look at the file but reads it at once,
    // and asks for the size only when identification needs it.
    if (input.knownRegular) {
        uint32_t spec = input.sizeAsRead ? IOSPEC_REGULAR_PATH : IOSPEC_PATH;
        if (IOOpen(&io, spec, path, kOpenFlags) != 0) io = nullptr;
        IdentifyOpened(io, withEvidence, outcome);
        return;
    }
    // Look before opening: a FIFO or a device must not even be opened, since
    // opening some devices already does something (a tape rewinds). What
    // the look found goes to the host, which need not look again.
    struct stat st;
    if (::stat(path, &st) != 0) { outcome.error = std::strerror(errno); return; }
    if (const char *reason = NotAFileReason(st.st_mode)) { outcome.error = reason; return; }
    IOStatedPathSpec spec{path, static_cast<uint64_t>(st.st_size)};
    if (IOOpen(&io, IOSPEC_STATED_PATH, &spec, kOpenFlags) != 0) io = nullptr;
    IdentifyOpened(io, withEvidence, outcome);
}

}  // namespace

const char *NotAFileReason(unsigned mode) {
    if (S_ISREG(mode)) return nullptr;
    if (S_ISDIR(mode)) return "is a directory (use -r to walk it)";
    if (S_ISFIFO(mode)) return "is a FIFO; not read";
    if (S_ISSOCK(mode)) return "is a socket; not read";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device; not read";
    return "not a regular file";
}

Outcome Identify(Input &input, bool withEvidence) {
    Outcome outcome;
    outcome.path = std::move(input.path);
    try {
        switch (input.kind) {
            case Input::Kind::Path:
                IdentifyPath(input, withEvidence, outcome);
                input.descriptor.reset();
                break;
            case Input::Kind::Memory:
                IdentifyMemory(input.bytes.data(), input.bytes.size(), nullptr, withEvidence, outcome);
                input.bytes = {};
                break;
            case Input::Kind::Failed: outcome.error = std::move(input.error); break;
        }
    } catch (...) {
        outcome.identified = false;
        outcome.error = "out of memory";
    }
    return outcome;
}

}  // namespace fid
