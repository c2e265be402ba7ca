#include "walk_step.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>

#include "identify.h"
#include "name_order.h"
#include "sizes_as_read.h"

namespace fid {
namespace {

// As opendir opens a folder given by its path.
constexpr int kFolderPathOpenFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
// The same, but never through a link: an entry the folder calls a folder
// and that is a link by the time it is opened is looked at by path.
constexpr int kFolderOpenFlags = kFolderPathOpenFlags | O_NOFOLLOW;

// The folder at its path, or the one already open, which the result then owns.
FolderDescriptor OpenFolder(FolderToRead &folder) {
    if (folder.descriptor.IsOpen()) return std::move(folder.descriptor);
    return FolderDescriptor(::open(folder.path.c_str(), kFolderPathOpenFlags));
}

// Bytes of entries read from a folder at a time, as readdir reads them.
constexpr size_t kListingBufferSize = size_t{32} << 10;

// Each thread lists folders through a buffer of its own, made once: a
// buffer a folder, as opendir makes, is a large block from the heap and
// back for every folder of a walk.
char *ListingBuffer() {
    alignas(struct dirent64) thread_local char buffer[kListingBufferSize];
    return buffer;
}

bool IsDotOrDotDot(const char *name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

// Adds the entries of the open folder fd to entries; false, with errno
// set, where a read fails. A folder removed while it is read ends there,
// as readdir ends it.
bool ListEntries(int fd, FolderEntries &entries) {
    char *buffer = ListingBuffer();
    for (;;) {   // ends at the folder's end: each read moves on through it
        ssize_t got = ::getdents64(fd, buffer, kListingBufferSize);
        if (got < 0 && errno == ENOENT) return true;
        if (got < 0) return false;
        if (got == 0) return true;
        entries.ExpectListing(size_t(got));
        for (ssize_t at = 0; at < got;) {
            const auto *d = reinterpret_cast<const struct dirent64 *>(buffer + at);
            if (!IsDotOrDotDot(d->d_name)) entries.Add(d->d_name, d->d_type);
            at += d->d_reclen;
        }
    }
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

// The least room one entry takes in a listing: its record's fixed part, a
// name of one byte and its NUL, rounded up to the record's alignment.
constexpr size_t kLeastListedEntryBytes = 24;
static_assert(offsetof(struct dirent64, d_name) + 2 <= kLeastListedEntryBytes);

// Room for at least `needed`, growing by doubling as adding one by one
// would: a folder read in many listings is not copied whole at each.
template <typename Container>
void MakeRoomFor(Container &c, size_t needed) {
    if (needed > c.capacity()) c.reserve(std::max(needed, 2 * c.capacity()));
}

void FolderEntries::ExpectListing(size_t listingBytes) {
    // A listing's names, with their NULs, take fewer bytes than the listing.
    MakeRoomFor(entries_, entries_.size() + listingBytes / kLeastListedEntryBytes);
    MakeRoomFor(names_, names_.size() + listingBytes);
}

void FolderEntries::Add(std::string_view name, unsigned char type) {
    entries_.push_back({names_.size(), uint32_t(name.size()), type});
    names_ += name;
    names_ += '\0';
}

void FolderEntries::SortByName() {
    SortByNameBytes(entries_, [this](const Entry &e) { return std::string_view(names_.data() + e.offset, e.size); });
}

bool WalkRules::Excluded(const char *name, const std::string &path) const {
    for (const std::string &pattern : options_.excludes)
        if (::fnmatch(pattern.c_str(), name, 0) == 0 || ::fnmatch(pattern.c_str(), path.c_str(), 0) == 0)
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

bool ReadFolder(FolderToRead &folder, FolderEntries &entries, bool *sizesAsRead) {
    FolderDescriptor dir = OpenFolder(folder);
    if (!dir.IsOpen()) return false;
    *sizesAsRead = SizesAreAsRead(dir.Get(), folder.dev);
    if (!ListEntries(dir.Get(), entries)) {
        int readError = errno;
        dir = {};
        errno = readError;
        return false;
    }
    dir = {};
    entries.SortByName();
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
