#include "walk_task.h"

#include <cerrno>
#include <cstring>

#include "walk_step.h"

namespace fid {
namespace {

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

// The folder's entries as items: the files by their type alone, every other
// entry a step of its own to be taken by whichever thread comes to it.
std::vector<WalkItem> Entries(const FolderToRead &folder, const FolderEntries &entries, bool sizesAsRead,
                              const WalkTask &task, const WalkRules &rules) {
    auto self = std::make_shared<const Ancestry>(Ancestry{folder.dev, folder.ino, task.parent});
    std::vector<WalkItem> items;
    items.reserve(entries.Count());
    for (size_t i = 0; i < entries.Count(); ++i) {
        std::string path = JoinPath(folder.path, entries.Name(i));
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
    return Entries(folder, entries, sizesAsRead, task, rules);
}

}  // namespace fid
