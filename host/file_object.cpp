#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "host/file_object.h"
#include "host/host_object.h"

namespace fihost {
namespace {

class FileSource final : public ByteSource {
public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    IOERR ReadAt(uint64_t pos, void *buffer, uint32_t size, uint32_t *got) override {
        *got = 0;
        if (pos >= size_) return 0;
        ssize_t n;
        do {
            n = ::pread(fd_, buffer, size, static_cast<off_t>(pos));
        } while (n < 0 && errno == EINTR);
        if (n < 0) return -1;
        *got = static_cast<uint32_t>(n);
        return 0;
    }
    uint64_t Size() const override { return size_; }

private:
    int fd_;
    uint64_t size_;
};

// Why a path that opened is still refused: it is not a regular file.
int NotRegularError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : ENOTSUP; }

}  // namespace

IOObject *OpenPathObject(const char *path, int *error) {
    *error = 0;
    if (path == nullptr || *path == '\0') { *error = ENOENT; return nullptr; }
    // O_NONBLOCK so that a FIFO or a device never makes open wait; such
    // objects are refused below before anything is read from them.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) { *error = errno; return nullptr; }
    struct stat st;
    if (::fstat(fd, &st) != 0) { *error = errno; ::close(fd); return nullptr; }
    if (!S_ISREG(st.st_mode)) { *error = NotRegularError(st.st_mode); ::close(fd); return nullptr; }
    std::shared_ptr<ByteSource> source;
    try {
        source = std::make_shared<FileSource>(fd, static_cast<uint64_t>(st.st_size));
    } catch (...) {
        ::close(fd);
        *error = ENOMEM;
        return nullptr;
    }
    IOObject *io = NewHostObject(std::move(source), path);
    if (io == nullptr) *error = ENOMEM;
    return io;
}

}  // namespace fihost
