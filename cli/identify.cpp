#include "identify.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fi/fi_host.h"

namespace fid {
namespace {

constexpr uint32_t kOpenFlags = 1;
constexpr uint16_t kNameSize = 256;
constexpr uint16_t kCheckerNameSize = 64;

// Files up to this size are read whole with one read and identified from
// memory: a third of the system calls of a file object, whose reader reads
// each place it is sent to. Larger files are opened as file objects, which
// read only what identification asks for.
constexpr off_t kWholeReadLimit = off_t{64} << 10;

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

// name: the file name the object reports, so that extensions still count.
void IdentifyMemory(const uint8_t *data, size_t size, const char *name, Outcome &outcome) {
    IOMemorySpec spec{data, static_cast<uint32_t>(size), name};
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, kOpenFlags) != 0 || io == nullptr) {
        outcome.error = OpenFailureReason();
        return;
    }
    IdentifyObject(io, outcome);
    io->Close(io);
}

void IdentifyAsFileObject(const std::string &path, Outcome &outcome) {
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_PATH, path.c_str(), kOpenFlags) != 0 || io == nullptr) {
        outcome.error = OpenFailureReason();
        return;
    }
    IdentifyObject(io, outcome);
    io->Close(io);
}

// Reads all of a small regular file into buffer; false with errno set on failure.
bool ReadWhole(int fd, uint8_t *buffer, size_t size, size_t *got) {
    *got = 0;
    while (*got < size) {
        ssize_t n = ::read(fd, buffer + *got, size - *got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;   // the file shrank since fstat: identify what is there
        *got += size_t(n);
    }
    return true;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { if (fd_ >= 0) ::close(fd_); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

void IdentifyPath(const Input &input, Outcome &outcome) {
    const char *path = input.path.c_str();
    // Look before opening: a FIFO or a device must not even be opened, since
    // opening some devices already does something (a tape rewinds).
    if (!input.knownRegular) {
        struct stat st;
        if (::stat(path, &st) != 0) { outcome.error = std::strerror(errno); return; }
        if (const char *reason = NotAFileReason(st.st_mode)) { outcome.error = reason; return; }
    }
    // O_NONBLOCK: should the path have turned into a FIFO meanwhile, opening
    // it does not wait; fstat then refuses it.
    Descriptor fd(::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) { outcome.error = std::strerror(errno); return; }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) { outcome.error = std::strerror(errno); return; }
    if (const char *reason = NotAFileReason(st.st_mode)) { outcome.error = reason; return; }
    if (st.st_size > kWholeReadLimit) {
        IdentifyAsFileObject(input.path, outcome);
        return;
    }
    thread_local uint8_t buffer[kWholeReadLimit];
    size_t got = 0;
    if (!ReadWhole(fd.get(), buffer, size_t(st.st_size), &got)) { outcome.error = std::strerror(errno); return; }
    IdentifyMemory(buffer, got, path, outcome);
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
            case Input::Kind::Path: IdentifyPath(input, outcome); break;
            case Input::Kind::Memory:
                IdentifyMemory(input.bytes.data(), input.bytes.size(), nullptr, outcome);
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
