#include "identify.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "fi/fi_host.h"

namespace fid {
namespace {

constexpr uint32_t kOpenFlags = 1;
constexpr uint16_t kNameSize = 256;
constexpr uint16_t kCheckerNameSize = 64;

std::string OpenFailureReason() {
    int err = IOLastOpenError();
    if (err == ENOTSUP) return "not a regular file";
    if (err == 0) return "cannot be opened";
    return std::strerror(err);
}

// Runs the library over an opened object and fills in everything the
// output formats may want.
void IdentifyObject(IOObject *io, Outcome &outcome) {
    uint16_t id = 0;
    if (FIIdHandleExplain(io, &id, &outcome.why) != 0) {
        outcome.error = "out of memory";
        return;
    }
    outcome.identified = true;
    outcome.id = id;
    char name[kNameSize] = "";
    FIGetIDString(id, name, sizeof name);
    outcome.name = name;
    outcome.mediaType = UTGetMediaType(id);
    if (outcome.why.checker != 0) {
        char checker[kCheckerNameSize] = "";
        FIGetCheckerName(outcome.why.checker, checker, sizeof checker);
        outcome.checkerName = checker;
    }
}

void IdentifyPath(const std::string &path, Outcome &outcome) {
    // Look before opening: a FIFO or a device must not even be opened, since
    // opening some devices already does something (a tape rewinds).
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        outcome.error = std::strerror(errno);
        return;
    }
    if (const char *reason = NotAFileReason(st.st_mode)) {
        outcome.error = reason;
        return;
    }
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_PATH, path.c_str(), kOpenFlags) != 0 || io == nullptr) {
        outcome.error = OpenFailureReason();
        return;
    }
    IdentifyObject(io, outcome);
    io->Close(io);
}

void IdentifyMemory(const std::vector<uint8_t> &bytes, Outcome &outcome) {
    IOMemorySpec spec{bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr};
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, kOpenFlags) != 0 || io == nullptr) {
        outcome.error = OpenFailureReason();
        return;
    }
    IdentifyObject(io, outcome);
    io->Close(io);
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

Outcome Identify(Input &input) {
    Outcome outcome;
    outcome.path = input.path;
    try {
        switch (input.kind) {
            case Input::Kind::Path: IdentifyPath(input.path, outcome); break;
            case Input::Kind::Memory:
                IdentifyMemory(input.bytes, outcome);
                input.bytes = {};
                break;
            case Input::Kind::Failed: outcome.error = input.error; break;
        }
    } catch (...) {
        outcome.identified = false;
        outcome.error = "out of memory";
    }
    return outcome;
}

}  // namespace fid
