/*
 * Reads a list of paths from a file or standard input and hands them on one at a time. Open must
 * succeed before ForEach, which reads to the end once. CountPaths may run in between: it reads at
 * offsets of its own, leaving the shared descriptor's position for ForEach. Both skip empty
 * entries the same way, so their numbers agree while the file is unchanged.
 */
#include "path_list.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fid {
namespace {

constexpr size_t kReadSize = size_t{64} << 10;

// Whether a read on fd would wait: nothing readable yet, and not at its end.
bool WouldWait(int fd) {
    pollfd p{fd, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, 0);
    } while (rc < 0 && errno == EINTR);
    // Only a timeout means waiting; at a hang-up or an error the read returns at once and tells
    // which.
    return rc == 0;
}

}  // namespace

PathList::~PathList() {
    if (ownsFd_) ::close(fd_);
}

std::string PathList::Open(const std::string &file) {
    if (file == "-") {
        fd_ = STDIN_FILENO;
        return {};
    }
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return std::strerror(errno);
    // Set before the folder check, so that the destructor closes a refused folder too.
    ownsFd_ = true;
    // A folder opens, but reading it fails only later, after the run has
    // begun; it is as wrong a list as a missing one.
    struct stat st;
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) return "is a directory, not a list of paths";
    return {};
}

int64_t PathList::CountPaths(bool nulSeparated) const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return -1;
    const char separator = nulSeparated ? '\0' : '\n';
    char buffer[kReadSize];
    int64_t count = 0;
    bool inPath = false;   // a path has begun since the last separator
    for (;;) {
        ssize_t got = ::pread(fd_, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] != separator) { inPath = true; continue; }
            if (inPath) ++count;
            inPath = false;
        }
        at += got;
    }
    // "a\n\nb" gives 2: the empty line is not counted, the unterminated "b" is.
    return count + (inPath ? 1 : 0);
}

std::string PathList::ForEach(bool nulSeparated, const std::function<void(std::string &&)> &onPath,
                              const std::function<void()> &beforeWaiting) {
    const char separator = nulSeparated ? '\0' : '\n';
    // Holds the beginning of a path cut by the end of a buffer until a later read brings its
    // separator.
    std::string pending;
    char buffer[kReadSize];
    for (;;) {
        if (WouldWait(fd_)) beforeWaiting();
        ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::strerror(errno);
        if (got == 0) break;
        const char *p = buffer;
        const char *end = buffer + got;
        while (p < end) {
            const char *stop = static_cast<const char *>(std::memchr(p, separator, size_t(end - p)));
            if (stop == nullptr) {
                pending.append(p, end);
                break;
            }
            pending.append(p, stop);
            if (!pending.empty()) onPath(std::move(pending));
            // onPath may have moved the string away; clearing gives it a known state again.
            pending.clear();
            p = stop + 1;
        }
    }
    if (!pending.empty()) onPath(std::move(pending));
    return {};
}

}  // namespace fid
