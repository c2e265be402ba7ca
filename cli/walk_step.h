// The walk's decisions about one folder entry, and the reading of a folder:
// what the walk on one thread and the walk spread over the workers both
// do, so that they come to the same inputs in the same order.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "folder_descriptor.h"
#include "options.h"
#include "outcome.h"

namespace fid {

// A folder's entries: their names kept in one buffer, each ended by a NUL
// so that it can be matched as it is, rather than a string apiece.
class FolderEntries {
public:
    size_t Count() const { return entries_.size(); }
    // Lasts as long as the entries, up to the next Add.
    std::string_view Name(size_t i) const { return {names_.data() + entries_[i].offset, entries_[i].size}; }
    const char *NameAsC(size_t i) const { return names_.data() + entries_[i].offset; }
    // d_type; DT_UNKNOWN where the file system does not say.
    unsigned char Type(size_t i) const { return entries_[i].type; }

    void Add(std::string_view name, unsigned char type);
    // Room for every entry a listing of that many bytes can hold, so that
    // a folder's entries grow in one step a read rather than in many.
    void ExpectListing(size_t listingBytes);
    // In byte order of the names, as the walk visits them.
    void SortByName();

private:
    struct Entry {
        size_t offset;
        uint32_t size;
        unsigned char type;
    };
    std::string names_;
    std::vector<Entry> entries_;
};

// A folder the walk is about to read: its identity, and the descriptor it
// is open as already (when not open, it is opened by its path).
struct FolderToRead {
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    FolderDescriptor descriptor;
};

// What one entry of a folder comes to.
struct EntryStep {
    enum class Kind { Nothing, File, Failed, Folder };
    Kind kind = Kind::Nothing;
    std::string path;
    std::string error;              // Kind::Failed: why it cannot be identified
    dev_t dev = 0;                  // Kind::Folder: its identity, and the
    ino_t ino = 0;                  // descriptor it is open as, if it is
    FolderDescriptor descriptor;

    // Kind::File or Kind::Failed: the input to hand on; sizesAsRead, whether
    // the file system of the folder it was listed in keeps sizes that reading
    // agrees with (ReadFolder says).
    Input TakeInput(bool sizesAsRead);
    // Kind::Folder: the folder to read.
    FolderToRead TakeFolder() { return {std::move(path), dev, ino, std::move(descriptor)}; }
};

// The reason given for a folder that is one of its own ancestors.
inline constexpr char kLoopError[] = "directory loop; already being walked";

// The options that decide a walk, and the file system it started on.
class WalkRules {
public:
    WalkRules(const Options &options, dev_t rootDevice) : options_(options), rootDevice_(rootDevice) {}

    // --exclude: a pattern that matches the entry's name or its whole path.
    bool Excluded(const char *name, const std::string &path) const;
    // Whether the type the folder gave decides the entry without a system
    // call: a regular file, or a link that is not followed.
    bool TypeDecides(unsigned char type) const;
    // The entry at path, by the type its folder gave where that is enough,
    // else by a look at it.
    EntryStep Visit(std::string path, unsigned char type) const;

private:
    bool OnOtherFileSystem(dev_t dev) const { return options_.oneFileSystem && dev != rootDevice_; }
    bool VisitOpened(const std::string &path, EntryStep &step) const;

    const Options &options_;
    const dev_t rootDevice_;
};

// Reads folder, which it closes: its entries sorted by name, and whether its
// file system's sizes are what reading finds (SizesAreAsRead). False, with
// errno set, where it cannot be opened or read.
bool ReadFolder(FolderToRead &folder, FolderEntries &entries, bool *sizesAsRead);

// folder/name, made in one allocation.
inline std::string JoinPath(const std::string &folder, std::string_view name) {
    bool slash = folder.empty() || folder.back() != '/';
    std::string path;
    path.reserve(folder.size() + (slash ? 1 : 0) + name.size());
    path += folder;
    if (slash) path += '/';
    path += name;
    return path;
}

Input PathInput(std::string path, bool knownRegular);
Input FailedInput(std::string path, std::string error);

}  // namespace fid
