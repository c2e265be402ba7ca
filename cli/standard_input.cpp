#include "standard_input.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fid {
namespace {

constexpr size_t kChunkSize = size_t{64} << 10;
constexpr const char *kDefaultSpoolFolder = "/tmp";
constexpr mode_t kOwnerOnly = 0600;

// The path by which an open descriptor is opened again.
std::string DescriptorPath(int fd) { return "/dev/fd/" + std::to_string(fd); }

Input Failed(std::string reason) {
    Input input;
    input.path.push_back('-');   // assigning "-" trips a false -Wrestrict in GCC 12 at -O2
    input.kind = Input::Kind::Failed;
    input.error = std::move(reason);
    return input;
}

// The file behind descriptor fd, identified where it is: no copy.
Input FileInput(int fd, std::shared_ptr<OwnedDescriptor> owned) {
    Input input;
    input.path.push_back('-');
    input.openPath = DescriptorPath(fd);
    input.knownRegular = true;
    input.descriptor = std::move(owned);
    return input;
}

// A file of our own, already unlinked, so that nothing is left behind
// however fid ends. O_TMPFILE where the file system has it.
int OpenSpoolFile(const char *folder) {
    if (folder == nullptr) folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0') folder = kDefaultSpoolFolder;
    int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, kOwnerOnly);
    if (fd >= 0) return fd;
    std::string name = std::string(folder) + "/fid-stdin-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

bool WriteAll(int fd, const uint8_t *data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Reads up to want bytes into the end of bytes; the count, 0 at the end,
// -1 with errno on failure.
ssize_t ReadMore(int fd, std::vector<uint8_t> &bytes, size_t want) {
    size_t old = bytes.size();
    bytes.resize(old + want);
    ssize_t got;
    do {
        got = ::read(fd, bytes.data() + old, want);
    } while (got < 0 && errno == EINTR);
    bytes.resize(old + (got > 0 ? size_t(got) : 0));
    return got;
}

// Input past the memory limit: what is held goes to a spool file, then the
// rest of the input after it.
Input Spool(int fd, std::vector<uint8_t> &held, const char *folder) {
    int spool = OpenSpoolFile(folder);
    if (spool < 0) return Failed(std::string("cannot make a temporary file for standard input: ") + std::strerror(errno));
    auto owned = std::make_shared<OwnedDescriptor>(spool);
    std::vector<uint8_t> chunk;
    for (std::vector<uint8_t> *block = &held;; block = &chunk) {
        if (!WriteAll(spool, block->data(), block->size()))
            return Failed(std::string("cannot spool standard input: ") + std::strerror(errno));
        block->clear();
        block->shrink_to_fit();
        ssize_t got = ReadMore(fd, chunk, kChunkSize);
        if (got < 0) return Failed(std::strerror(errno));
        if (got == 0) break;
    }
    return FileInput(spool, std::move(owned));
}

}  // namespace

OwnedDescriptor::~OwnedDescriptor() {
    if (fd >= 0) ::close(fd);
}

Input ReadStandardInput(int fd, size_t memoryLimit, const char *spoolFolder) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return FileInput(fd, nullptr);
    std::vector<uint8_t> bytes;
    try {
        for (;;) {
            // One byte past the limit tells "exactly the limit" from "more".
            size_t room = memoryLimit + 1 - bytes.size();
            ssize_t got = ReadMore(fd, bytes, room < kChunkSize ? room : kChunkSize);
            if (got < 0) return Failed(std::strerror(errno));
            if (got == 0) break;
            if (bytes.size() > memoryLimit) return Spool(fd, bytes, spoolFolder);
        }
    } catch (...) {
        return Failed("out of memory");
    }
    Input input;
    input.path.push_back('-');
    input.kind = Input::Kind::Memory;
    input.bytes = std::move(bytes);
    return input;
}

}  // namespace fid
