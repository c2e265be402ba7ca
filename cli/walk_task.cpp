#include "walk_task.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "walk_step.h"

namespace fid {

// A big folder's entries, read and sorted, shared by the steps that turn
// them into inputs part by part.
struct FolderListing {
    std::string path;
    FolderEntries entries;
    bool sizesAsRead;
    std::shared_ptr<const Ancestry> self;   // the folder, as the parent of its sub-folders
};

namespace {

// Entries a step turns into inputs at most: each further part of a bigger
// folder is a step of its own, all of them ready once the folder is read,
// so that workers make the inputs of a folder of thousands of files side by
// side rather than each part after the one before.
constexpr size_t kEntriesPerStep = 1024;

bool BeingWalked(const Ancestry *ancestor, const FolderToRead &folder) {
    for (; ancestor != nullptr; ancestor = ancestor->parent.get())
        if (ancestor->dev == folder.dev && ancestor->ino == folder.ino) return true;
    return false;
}

std::vector<WalkItem> OneInput(Input input) {
    std::vector<WalkItem> items(1);
    items[0].input = std::move(input);
    return items;
}

// The folder's entries from `from` up to end as items: the files by their
// type alone, every other entry a step of its own to be taken by whichever
// thread comes to it.
std::vector<WalkItem> Entries(const std::string &folderPath, const FolderEntries &entries, size_t from, size_t end,
                              bool sizesAsRead, const std::shared_ptr<const Ancestry> &self, const WalkTask &task,
                              const WalkRules &rules) {
    std::vector<WalkItem> items;
    items.reserve(end - from + 1);
    for (size_t i = from; i < end; ++i) {
        std::string path = JoinPath(folderPath, entries.Name(i));
        if (rules.Excluded(entries.NameAsC(i), path)) continue;
        unsigned char type = entries.Type(i);
        if (rules.TypeDecides(type)) {
            EntryStep step = rules.Visit(std::move(path), type);
            if (step.kind == EntryStep::Kind::File) items.push_back({step.TakeInput(sizesAsRead), nullptr});
            continue;
        }
        auto next = std::make_unique<WalkTask>();
        next->path = std::move(path);
        next->type = type;
        next->startDevice = task.startDevice;
        next->parent = self;
        items.push_back({Input{}, std::move(next)});
    }
    return items;
}

// The entries [from, to) of a big folder read already.
std::vector<WalkItem> PartOf(const FolderListing &listing, size_t from, size_t to, const WalkTask &task,
                             const WalkRules &rules) {
    return Entries(listing.path, listing.entries, from, to, listing.sizesAsRead, listing.self, task, rules);
}

// The first part of a big folder's entries, and a step for each part after it.
std::vector<WalkItem> FirstPartOf(const std::shared_ptr<const FolderListing> &listing, const WalkTask &task,
                                  const WalkRules &rules) {
    size_t count = listing->entries.Count();
    std::vector<WalkItem> items = PartOf(*listing, 0, kEntriesPerStep, task, rules);
    for (size_t from = kEntriesPerStep; from < count; from += kEntriesPerStep) {
        auto part = std::make_unique<WalkTask>();
        part->listing = listing;
        part->from = from;
        part->to = std::min(count, from + kEntriesPerStep);
        part->startDevice = task.startDevice;
        items.push_back({Input{}, std::move(part)});
    }
    return items;
}

}  // namespace

WalkTask WalkTask::Root(const std::string &path, const struct stat &st) {
    WalkTask task;
    task.path = path;
    task.isRoot = true;
    task.rootDev = st.st_dev;
    task.rootIno = st.st_ino;
    task.startDevice = st.st_dev;
    return task;
}

std::vector<WalkItem> TakeStep(WalkTask &task, const Options &options) {
    WalkRules rules(options, task.startDevice);
    if (task.listing != nullptr) return PartOf(*task.listing, task.from, task.to, task, rules);
    FolderToRead folder;
    if (task.isRoot) {
        folder = FolderToRead{std::move(task.path), task.rootDev, task.rootIno, {}};
    } else {
        EntryStep step = rules.Visit(std::move(task.path), task.type);
        if (step.kind == EntryStep::Kind::Nothing) return {};
        // A file whose entry did not say its type: opened with a look, its
        // folder's file system not at hand here.
        if (step.kind != EntryStep::Kind::Folder) return OneInput(step.TakeInput(false));
        folder = step.TakeFolder();
    }
    if (BeingWalked(task.parent.get(), folder)) return OneInput(FailedInput(std::move(folder.path), kLoopError));
    FolderEntries entries;
    bool sizesAsRead = false;
    if (!ReadFolder(folder, entries, &sizesAsRead))
        return OneInput(FailedInput(std::move(folder.path), std::strerror(errno)));
    auto self = std::make_shared<const Ancestry>(Ancestry{folder.dev, folder.ino, task.parent});
    if (entries.Count() <= kEntriesPerStep)
        return Entries(folder.path, entries, 0, entries.Count(), sizesAsRead, self, task, rules);
    auto listing = std::make_shared<const FolderListing>(
        FolderListing{std::move(folder.path), std::move(entries), sizesAsRead, std::move(self)});
    return FirstPartOf(listing, task, rules);
}

}  // namespace fid
