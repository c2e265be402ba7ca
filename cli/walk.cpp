// The folder walk: each folder's entries in byte order of their names, a
// sub-folder walked where its name sorts. Iterative, so that a deep tree
// cannot exhaust the stack; each folder is read whole and closed before its
// entries are visited, so open descriptors stay at one.
#include "walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "identify.h"
#include "standard_input.h"

namespace fid {
namespace {

struct Entry {
    std::string name;
    unsigned char type;   // d_type; DT_UNKNOWN where the file system does not say
};

struct Folder {
    std::string path;
    dev_t dev;
    ino_t ino;
    std::vector<Entry> entries;
    size_t next = 0;
};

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

std::string Join(const std::string &folder, const std::string &name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

struct CloseFolder {
    void operator()(DIR *dir) const { ::closedir(dir); }
};
// An open folder, closed however its reading ends (an entry that cannot be
// stored throws).
using FolderHandle = std::unique_ptr<DIR, CloseFolder>;

// The entries of an open folder (null: it could not be opened), sorted;
// false with errno set when they cannot be read.
bool ReadFolder(FolderHandle dir, std::vector<Entry> &entries) {
    if (dir == nullptr) return false;
    errno = 0;
    while (const dirent *d = ::readdir(dir.get())) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
        entries.push_back({d->d_name, d->d_type});
        errno = 0;
    }
    int readError = errno;
    dir.reset();
    if (readError != 0) { errno = readError; return false; }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return true;
}

// As opendir opens, but never through a link: an entry the folder calls a
// folder and that is a link by the time it is opened is looked at by path.
constexpr int kFolderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// The folder at path, or the one already open as descriptor (>= 0), which
// the handle then owns.
FolderHandle OpenFolder(const std::string &path, int descriptor) {
    if (descriptor < 0) return FolderHandle(::opendir(path.c_str()));
    DIR *dir = ::fdopendir(descriptor);
    if (dir == nullptr) {
        int error = errno;
        ::close(descriptor);
        errno = error;
    }
    return FolderHandle(dir);
}

class Walk {
public:
    Walk(const Options &options, const InputSink &sink) : options_(options), sink_(sink) {}

    void Run(const std::string &root, const struct stat &st) {
        rootDevice_ = st.st_dev;
        Enter(root, st);
        while (!stack_.empty()) {
            Folder &top = stack_.back();
            if (top.next == top.entries.size()) { stack_.pop_back(); continue; }
            Entry entry = std::move(top.entries[top.next++]);
            std::string path = Join(top.path, entry.name);
            if (Excluded(entry.name, path)) continue;
            Visit(std::move(path), entry.type);   // may push and so move `top`
        }
    }

private:
    // --exclude: a pattern that matches the entry's name or its whole path.
    bool Excluded(const std::string &name, const std::string &path) const {
        for (const std::string &pattern : options_.excludes)
            if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0 || ::fnmatch(pattern.c_str(), path.c_str(), 0) == 0)
                return true;
        return false;
    }

    bool OnStack(const struct stat &st) const {
        for (const Folder &f : stack_)
            if (f.dev == st.st_dev && f.ino == st.st_ino) return true;
        return false;
    }

    // descriptor: the folder opened already, or -1 to open it by its path.
    void Enter(const std::string &path, const struct stat &st, int descriptor = -1) {
        if (OnStack(st)) {
            if (descriptor >= 0) ::close(descriptor);
            sink_(FailedInput(path, "directory loop; already being walked"));
            return;
        }
        Folder folder{path, st.st_dev, st.st_ino, {}, 0};
        if (!ReadFolder(OpenFolder(path, descriptor), folder.entries)) {
            sink_(FailedInput(path, std::strerror(errno)));
            return;
        }
        stack_.push_back(std::move(folder));
    }

    // A sub-folder the folder says is one: opened first and looked at
    // through its descriptor, which walks its path once where a look and
    // then an open would walk it twice. The walk runs on one thread, which
    // every worker waits on. False, with nothing done, where it cannot be
    // opened so; the look by path then decides as for any other entry.
    bool EnterOpened(const std::string &path) {
        int descriptor = ::open(path.c_str(), kFolderOpenFlags);
        if (descriptor < 0) return false;
        struct stat st;
        if (::fstat(descriptor, &st) != 0 || !S_ISDIR(st.st_mode)) {
            ::close(descriptor);
            return false;
        }
        // -x: a folder on another file system (a mount point) is left out, as find -xdev does.
        if (options_.oneFileSystem && st.st_dev != rootDevice_) {
            ::close(descriptor);
            return true;
        }
        Enter(path, st, descriptor);
        return true;
    }

    // One entry, by the type the folder gave where that is enough.
    void Visit(std::string path, unsigned char type) {
        if (type == DT_REG) { sink_(PathInput(std::move(path), true)); return; }
        if (type == DT_DIR && EnterOpened(path)) return;
        if (type == DT_LNK && !options_.follow) return;
        struct stat st;
        bool follow = type == DT_LNK || (type == DT_UNKNOWN && options_.follow);
        int rc = follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
        if (rc != 0) { sink_(FailedInput(std::move(path), std::strerror(errno))); return; }
        if (S_ISLNK(st.st_mode)) return;   // DT_UNKNOWN that turned out a link, without --follow
        if (S_ISDIR(st.st_mode)) {
            // -x: a folder on another file system (a mount point) is left out, as find -xdev does.
            if (options_.oneFileSystem && st.st_dev != rootDevice_) return;
            Enter(path, st);
            return;
        }
        if (const char *reason = NotAFileReason(st.st_mode)) {
            sink_(FailedInput(std::move(path), reason));
            return;
        }
        sink_(PathInput(std::move(path), true));
    }

    const Options &options_;
    const InputSink &sink_;
    std::vector<Folder> stack_;
    dev_t rootDevice_ = 0;
};

}  // namespace

void ExpandPath(const std::string &path, const Options &options, const InputSink &sink) {
    if (path == "-") { sink(ReadStandardInput()); return; }
    if (options.recursive) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            Walk(options, sink).Run(path, st);
            return;
        }
    }
    // Anything else, folders without -r included, is refused or identified
    // by Identify, which says why.
    sink(PathInput(path, false));
}

}  // namespace fid
