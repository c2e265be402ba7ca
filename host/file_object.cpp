#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/file_object.h"
#include "host/host_object.h"
#include "host/thread_spare.h"

namespace fihost {
namespace {

// Identification reads a file in small scattered pieces: the head again and
// again, a footer, a few fixed offsets. Each piece a system call would cost
// more than the identification itself, so the source keeps two blocks: the
// file's first block, which almost every signature reads, and one that moves
// to wherever the last other read went.
constexpr uint32_t kHeadBlockSize = 4096;
// Twice as long as the head block, so that what comes next after a read
// past the head is mostly there already: a scan going on past the head,
// or the two places where an archive behind a stub may start (12,784 and
// 15,512) are one load rather than two or three.
constexpr uint32_t kRoamingBlockSize = 2 * kHeadBlockSize;
constexpr uint32_t kRoamingAlign = kHeadBlockSize / 2;
// A field this short that neither block holds is read with a little of
// what lies around it rather than with a whole block: a probe at a place a
// trailer names, or deep into a long file, would otherwise bring in two
// pages to copy, cold, for a handful of bytes. The little around it is
// kept in the roaming block, where the next field of a trailer mostly is.
constexpr uint32_t kFewBytes = 8;
constexpr uint32_t kFewBytesLoad = 512;   // within one page when aligned to itself
// The roaming block serves pieces up to this long (a reader's window, a
// field); a longer piece past the head is a span wanted whole, read alone
// rather than with the rest of a block around it.
constexpr uint32_t kRoamingPieceMost = kRoamingBlockSize / 4;

template <uint32_t N>
struct Block {
    uint64_t start = 0;
    uint32_t length = 0;  // 0: nothing loaded
    uint8_t bytes[N];

    bool Covers(uint64_t pos, uint32_t size) const {
        return length != 0 && pos >= start && pos + size <= start + length;
    }
};

struct Blocks {
    Block<kHeadBlockSize> head;
    Block<kRoamingBlockSize> roaming;
};

// What a source opened without asking the system for the file's size
// holds until identification needs the size.
constexpr uint64_t kSizeUnknown = UINT64_MAX;

class FileSource final : public ByteSource {
public:
    // size kSizeUnknown: LoadHead is called first, and finds it when the
    // file ends inside the head block; else it is asked of the system when
    // first needed.
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    IOERR ReadAt(uint64_t pos, void *buffer, uint32_t size, uint32_t *got) override {
        *got = 0;
        // Inside the head block the block itself says where a short file
        // ends: the size is asked for only by reads that go past it.
        if (size_ != kSizeUnknown || ReachesPastTheHead(pos, size)) {
            uint64_t end = Size();
            if (pos >= end) return 0;
            if (size > end - pos) size = static_cast<uint32_t>(end - pos);
        }
        if (pos + size <= kHeadBlockSize) return Serve(blocks_.head, 0, pos, buffer, size, got);
        if (size > kRoamingPieceMost && !blocks_.roaming.Covers(pos, size)) return ReadDirect(pos, buffer, size, got);
        if (size <= kFewBytes && !blocks_.roaming.Covers(pos, size))
            return Serve(blocks_.roaming, FewBytesStartFor(pos, size), pos, buffer, size, got, kFewBytesLoad);
        return Serve(blocks_.roaming, RoamingStartFor(pos, size), pos, buffer, size, got);
    }

    uint64_t Size() const override {
        if (size_ == kSizeUnknown) size_ = SizeFromTheSystem();
        return size_;
    }

    // Reads the head block; -1 with errno when the object cannot be read.
    // A file that ends inside it has its size known from then on.
    IOERR LoadHead() {
        if (Load(blocks_.head, 0) != 0) return -1;
        if (size_ == kSizeUnknown && blocks_.head.length < kHeadBlockSize) size_ = blocks_.head.length;
        return 0;
    }

private:
    static bool ReachesPastTheHead(uint64_t pos, uint32_t size) {
        return pos >= kHeadBlockSize || size > kHeadBlockSize - pos;
    }

    // Past a full head block lseek finds the end (a regular file's, without
    // the rest of what fstat fills in); should it fail, the file is taken
    // to end where what was read of it does.
    uint64_t SizeFromTheSystem() const {
        off_t end = ::lseek(fd_, 0, SEEK_END);
        return end >= 0 ? static_cast<uint64_t>(end) : blocks_.head.length;
    }

    // The piece from the block, loaded first at start unless it holds the
    // piece already.
    // length: how much of the block a load fills, all of it unless told.
    template <uint32_t N>
    IOERR Serve(Block<N> &block, uint64_t start, uint64_t pos, void *buffer, uint32_t size, uint32_t *got,
                uint32_t length = N) {
        if (!block.Covers(pos, size) && Load(block, start, length) != 0) return -1;
        // A file that shrank since it was opened gives fewer bytes than asked.
        if (pos >= block.start + block.length) return 0;
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(size, block.start + block.length - pos));
        std::memcpy(buffer, block.bytes + (pos - block.start), n);
        *got = n;
        return 0;
    }

    // The roaming block starts at an aligned offset that still holds the
    // whole piece asked for.
    static uint64_t RoamingStartFor(uint64_t pos, uint32_t size) {
        uint64_t aligned = pos - pos % kRoamingAlign;
        return pos + size <= aligned + kRoamingBlockSize ? aligned : pos;
    }

    // The few bytes with what lies around them in their stretch of
    // kFewBytesLoad, or from where they start when they cross its end.
    static uint64_t FewBytesStartFor(uint64_t pos, uint32_t size) {
        uint64_t aligned = pos - pos % kFewBytesLoad;
        return pos + size <= aligned + kFewBytesLoad ? aligned : pos;
    }

    template <uint32_t N>
    IOERR Load(Block<N> &block, uint64_t start, uint32_t length = N) {
        static_assert(kFewBytesLoad <= N, "a few bytes' load fits any block");
        uint32_t got = 0;
        block.length = 0;
        if (ReadDirect(start, block.bytes, std::min(length, N), &got) != 0) return -1;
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
    mutable uint64_t size_;
    Blocks blocks_;  // their bytes are left as they are until loaded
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

// A source and its blocks are too large for the allocator's per-thread
// caches: got and given back for every file, they took the heap's lock each
// time and made it merge its free space. A thread keeps the memory of the
// source it let go of last (with its count) for the next one it opens.
std::shared_ptr<FileSource> NewSource(int fd, uint64_t size, int *error) {
    try {
        return std::allocate_shared<FileSource>(SpareAllocator<FileSource>(), fd, size);
    } catch (...) {
        ::close(fd);
        *error = ENOMEM;
        return nullptr;
    }
}

IOObject *FileObject(std::shared_ptr<FileSource> source, const char *path, int *error) {
    if (source == nullptr) return nullptr;
    IOObject *io = NewHostObject(std::move(source), path);
    if (io == nullptr) *error = ENOMEM;
    return io;
}

// Why an object that opened cannot be read, as NotRegularError says it: a
// folder's read fails with EISDIR already, a FIFO's with ESPIPE; else the
// system's reason.
int UnreadableError(int readError) { return readError == ESPIPE ? ENOTSUP : readError; }

// A path the caller has looked at, of `size` bytes (kSizeUnknown: found
// by reading): what replaced the file since is refused as OpenPathObject
// refuses it, by the read of the first block, which identification makes
// first anyway; a file the caller saw empty is not read at all.
IOObject *OpenReadingTheHead(const char *path, uint64_t size, int *error) {
    int fd = OpenForReading(path, error);
    if (fd < 0) return nullptr;
    std::shared_ptr<FileSource> source = NewSource(fd, size, error);
    if (source != nullptr && size != 0 && source->LoadHead() != 0) {
        *error = UnreadableError(errno);
        return nullptr;
    }
    return FileObject(std::move(source), path, error);
}

}  // namespace

IOObject *OpenPathObject(const char *path, int *error) {
    int fd = OpenForReading(path, error);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0) { *error = errno; ::close(fd); return nullptr; }
    if (!S_ISREG(st.st_mode)) { *error = NotRegularError(st.st_mode); ::close(fd); return nullptr; }
    return FileObject(NewSource(fd, static_cast<uint64_t>(st.st_size), error), path, error);
}

IOObject *OpenStatedPathObject(const char *path, uint64_t size, int *error) {
    return OpenReadingTheHead(path, size, error);
}

IOObject *OpenRegularPathObject(const char *path, int *error) { return OpenReadingTheHead(path, kSizeUnknown, error); }

}  // namespace fihost
