// The list of paths of --files-from: one per line, or NUL-separated with -0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace fid {

class PathList {
public:
    PathList() = default;
    ~PathList();
    PathList(const PathList &) = delete;
    PathList &operator=(const PathList &) = delete;

    // Opens the list ("-" is standard input); the reason when it cannot be.
    std::string Open(const std::string &file);

    // Calls onPath for every non-empty path, in order; a last path without a
    // terminator counts too. beforeWaiting is called whenever the next read
    // would wait for the writer, so that output held in buffers can go out
    // first (fid used as a filter). Returns the reason reading stopped early,
    // or an empty string.
    // How many paths the list holds, when it can be known before reading it
    // (a regular file, counted without moving its read position); -1 when not.
    int64_t CountPaths(bool nulSeparated) const;

    std::string ForEach(bool nulSeparated, const std::function<void(std::string &&)> &onPath,
                        const std::function<void()> &beforeWaiting);

private:
    int fd_ = -1;
    bool ownsFd_ = false;
};

}  // namespace fid
