// The floor every contestant is measured against: the least work a content
// identifier can do on a file, open it, read its first block, close it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>

namespace fibench {

inline constexpr size_t kFloorRead = 4096;   // what any identifier must at least read

inline void ReadFloor(const char *path) {
    static char block[kFloorRead];
    int fd = ::open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return;
    ssize_t got = ::read(fd, block, sizeof block);
    (void)got;
    ::close(fd);
}

}  // namespace fibench
