#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/file_object.h"
#include "host/host_object.h"

namespace fihost {
namespace {

// Identification reads a file in small scattered pieces: the head again and
// again, a footer, a few fixed offsets. Each piece a system call would cost
// more than the identification itself, so the source keeps two blocks: the
// file's first block, which almost every signature reads, and one that moves
// to wherever the last other read went.
constexpr uint32_t kBlockSize = 4096;
constexpr uint32_t kBlockAlign = kBlockSize / 2;

struct Block {
    uint64_t start = 0;
    uint32_t length = 0;  // 0: nothing loaded
    uint8_t bytes[kBlockSize];

    bool Covers(uint64_t pos, uint32_t size) const {
        return length != 0 && pos >= start && pos + size <= start + length;
    }
};

class FileSource final : public ByteSource {
public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    IOERR ReadAt(uint64_t pos, void *buffer, uint32_t size, uint32_t *got) override {
        *got = 0;
        if (pos >= size_) return 0;
        if (size > size_ - pos) size = static_cast<uint32_t>(size_ - pos);
        if (size > kBlockSize) return ReadDirect(pos, buffer, size, got);
        Block &block = pos + size <= kBlockSize ? head_ : roaming_;
        if (!block.Covers(pos, size) && Load(block, BlockStartFor(block, pos, size)) != 0) return -1;
        // A file that shrank since it was opened gives fewer bytes than asked.
        if (pos >= block.start + block.length) return 0;
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(size, block.start + block.length - pos));
        std::memcpy(buffer, block.bytes + (pos - block.start), n);
        *got = n;
        return 0;
    }
    uint64_t Size() const override { return size_; }

private:
    // The head block always starts at 0; the roaming one at an aligned
    // offset that still holds the whole piece asked for.
    uint64_t BlockStartFor(const Block &block, uint64_t pos, uint32_t size) const {
        if (&block == &head_) return 0;
        uint64_t aligned = pos - pos % kBlockAlign;
        return pos + size <= aligned + kBlockSize ? aligned : pos;
    }

    IOERR Load(Block &block, uint64_t start) {
        uint32_t got = 0;
        block.length = 0;
        if (ReadDirect(start, block.bytes, kBlockSize, &got) != 0) return -1;
        block.start = start;
        block.length = got;
        return 0;
    }

    IOERR ReadDirect(uint64_t pos, void *buffer, uint32_t size, uint32_t *got) {
        ssize_t n;
        do {
            n = ::pread(fd_, buffer, size, static_cast<off_t>(pos));
        } while (n < 0 && errno == EINTR);
        if (n < 0) return -1;
        *got = static_cast<uint32_t>(n);
        return 0;
    }

    int fd_;
    uint64_t size_;
    Block head_, roaming_;
};

// Why a path that opened is still refused: it is not a regular file.
int NotRegularError(mode_t mode) { return S_ISDIR(mode) ? EISDIR : ENOTSUP; }

}  // namespace

namespace {

// O_NONBLOCK so that a FIFO or a device never makes open wait; such
// objects are refused before anything is read from them.
int OpenForReading(const char *path, int *error) {
    *error = 0;
    if (path == nullptr || *path == '\0') { *error = ENOENT; return -1; }
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) *error = errno;
    return fd;
}

IOObject *FileObject(int fd, uint64_t size, const char *path, int *error) {
    std::shared_ptr<ByteSource> source;
    try {
        source = std::make_shared<FileSource>(fd, size);
    } catch (...) {
        ::close(fd);
        *error = ENOMEM;
        return nullptr;
    }
    IOObject *io = NewHostObject(std::move(source), path);
    if (io == nullptr) *error = ENOMEM;
    return io;
}

}  // namespace

IOObject *OpenPathObject(const char *path, int *error) {
    int fd = OpenForReading(path, error);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0) { *error = errno; ::close(fd); return nullptr; }
    if (!S_ISREG(st.st_mode)) { *error = NotRegularError(st.st_mode); ::close(fd); return nullptr; }
    return FileObject(fd, static_cast<uint64_t>(st.st_size), path, error);
}

IOObject *OpenStatedPathObject(const char *path, uint64_t size, int *error) {
    int fd = OpenForReading(path, error);
    return fd < 0 ? nullptr : FileObject(fd, size, path, error);
}

}  // namespace fihost
