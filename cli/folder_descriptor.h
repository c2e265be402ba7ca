// A descriptor of a folder the walk has opened, closed when it goes
// unless it was handed on.
#pragma once

#include <unistd.h>

#include <utility>

namespace fid {

class FolderDescriptor {
public:
    FolderDescriptor() = default;
    explicit FolderDescriptor(int fd) : fd_(fd) {}
    ~FolderDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderDescriptor(FolderDescriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FolderDescriptor &operator=(FolderDescriptor &&other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FolderDescriptor(const FolderDescriptor &) = delete;
    FolderDescriptor &operator=(const FolderDescriptor &) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Get() const { return fd_; }
    // The descriptor, no longer closed here.
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

}  // namespace fid
