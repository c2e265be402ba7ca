#include "walk_step.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "identify.h"
#include "sizes_as_read.h"

namespace fid {
namespace {

struct CloseFolder {
    void operator()(DIR *dir) const { ::closedir(dir); }
};
// An open folder, closed however its reading ends (an entry that cannot be
// stored throws).
using FolderHandle = std::unique_ptr<DIR, CloseFolder>;

// As opendir opens, but never through a link: an entry the folder calls a
// folder and that is a link by the time it is opened is looked at by path.
constexpr int kFolderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The folder at its path, or the one already open, which the handle then owns.
FolderHandle OpenFolder(FolderToRead &folder) {
    if (!folder.descriptor.IsOpen()) return FolderHandle(::opendir(folder.path.c_str()));
    DIR *dir = ::fdopendir(folder.descriptor.Get());
    if (dir != nullptr) {
        folder.descriptor.Release();
    } else {
        int error = errno;
        folder.descriptor = {};
        errno = error;
    }
    return FolderHandle(dir);
}

EntryStep FileStep(std::string path) {
    EntryStep step;
    step.kind = EntryStep::Kind::File;
    step.path = std::move(path);
    return step;
}

EntryStep FailedStep(std::string path, std::string error) {
    EntryStep step;
    step.kind = EntryStep::Kind::Failed;
    step.path = std::move(path);
    step.error = std::move(error);
    return step;
}

EntryStep FolderStep(std::string path, const struct stat &st, FolderDescriptor descriptor = {}) {
    EntryStep step;
    step.kind = EntryStep::Kind::Folder;
    step.path = std::move(path);
    step.dev = st.st_dev;
    step.ino = st.st_ino;
    step.descriptor = std::move(descriptor);
    return step;
}

}  // namespace

Input EntryStep::TakeInput(bool sizesAsRead) {
    if (kind == Kind::Failed) return FailedInput(std::move(path), std::move(error));
    Input input = PathInput(std::move(path), true);
    input.sizeAsRead = sizesAsRead;
    return input;
}

bool WalkRules::Excluded(const std::string &name, const std::string &path) const {
    for (const std::string &pattern : options_.excludes)
        if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0 || ::fnmatch(pattern.c_str(), path.c_str(), 0) == 0)
            return true;
    return false;
}

bool WalkRules::TypeDecides(unsigned char type) const { return type == DT_REG || (type == DT_LNK && !options_.follow); }

// A sub-folder the folder says is one: opened first and looked at through
// its descriptor, which walks its path once where a look and then an open
// would walk it twice. False, with nothing done, where it cannot be opened
// so; the look by path then decides as for any other entry.
bool WalkRules::VisitOpened(const std::string &path, EntryStep &step) const {
    FolderDescriptor descriptor(::open(path.c_str(), kFolderOpenFlags));
    if (!descriptor.IsOpen()) return false;
    struct stat st;
    if (::fstat(descriptor.Get(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // -x: a folder on another file system (a mount point) is left out, as find -xdev does.
    if (!OnOtherFileSystem(st.st_dev)) step = FolderStep(path, st, std::move(descriptor));
    return true;
}

EntryStep WalkRules::Visit(std::string path, unsigned char type) const {
    if (type == DT_REG) return FileStep(std::move(path));
    EntryStep step;
    if (type == DT_DIR && VisitOpened(path, step)) return step;
    if (type == DT_LNK && !options_.follow) return step;
    struct stat st;
    bool follow = type == DT_LNK || (type == DT_UNKNOWN && options_.follow);
    int rc = follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) return FailedStep(std::move(path), std::strerror(errno));
    if (S_ISLNK(st.st_mode)) return step;   // DT_UNKNOWN that turned out a link, without --follow
    if (S_ISDIR(st.st_mode)) {
        // -x: a folder on another file system (a mount point) is left out, as find -xdev does.
        if (OnOtherFileSystem(st.st_dev)) return step;
        return FolderStep(std::move(path), st);
    }
    if (const char *reason = NotAFileReason(st.st_mode)) return FailedStep(std::move(path), reason);
    return FileStep(std::move(path));
}

bool ReadFolder(FolderToRead &folder, std::vector<FolderEntry> &entries, bool *sizesAsRead) {
    FolderHandle dir = OpenFolder(folder);
    if (dir == nullptr) return false;
    *sizesAsRead = SizesAreAsRead(::dirfd(dir.get()), folder.dev);
    errno = 0;
    while (const dirent *d = ::readdir(dir.get())) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        entries.push_back({d->d_name, d->d_type});
        errno = 0;
    }
    int readError = errno;
    dir.reset();
    if (readError != 0) {
        errno = readError;
        return false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return true;
}

Input PathInput(std::string path, bool knownRegular) {
    Input input;
    input.path = std::move(path);
    input.knownRegular = knownRegular;
    return input;
}

Input FailedInput(std::string path, std::string error) {
    Input input;
    input.kind = Input::Kind::Failed;
    input.path = std::move(path);
    input.error = std::move(error);
    return input;
}

}  // namespace fid
