// The folder walk on one thread: each folder's entries in byte order of
// their names, a sub-folder walked where its name sorts. Iterative, so that
// a deep tree cannot exhaust the stack; each folder is read whole and
// closed before its entries are visited, so open descriptors stay at one.
#include "walk.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "standard_input.h"
#include "walk_step.h"

namespace fid {
namespace {

struct Folder {
    std::string path;
    dev_t dev;
    ino_t ino;
    FolderEntries entries;
    size_t next = 0;
    bool sizesAsRead = false;   // see ReadFolder
};

class Walk {
public:
    Walk(const Options &options, const InputSink &sink, dev_t rootDevice) : rules_(options, rootDevice), sink_(sink) {}

    void Run(FolderToRead root) {
        Enter(std::move(root));
        while (!stack_.empty()) {
            Folder &top = stack_.back();
            if (top.next == top.entries.Count()) { stack_.pop_back(); continue; }
            size_t entry = top.next++;
            std::string path = JoinPath(top.path, top.entries.Name(entry));
            if (rules_.Excluded(top.entries.NameAsC(entry), path)) continue;
            EntryStep step = rules_.Visit(std::move(path), top.entries.Type(entry));
            switch (step.kind) {
                case EntryStep::Kind::Nothing: break;
                case EntryStep::Kind::File:
                case EntryStep::Kind::Failed: sink_(step.TakeInput(top.sizesAsRead)); break;
                case EntryStep::Kind::Folder: Enter(step.TakeFolder()); break;   // may move `top`
            }
        }
    }

private:
    bool OnStack(const FolderToRead &folder) const {
        for (const Folder &f : stack_)
            if (f.dev == folder.dev && f.ino == folder.ino) return true;
        return false;
    }

    void Enter(FolderToRead folder) {
        if (OnStack(folder)) {
            sink_(FailedInput(std::move(folder.path), kLoopError));
            return;
        }
        Folder entered{folder.path, folder.dev, folder.ino, {}, 0};
        if (!ReadFolder(folder, entered.entries, &entered.sizesAsRead)) {
            sink_(FailedInput(std::move(folder.path), std::strerror(errno)));
            return;
        }
        stack_.push_back(std::move(entered));
    }

    const WalkRules rules_;
    const InputSink &sink_;
    std::vector<Folder> stack_;
};

}  // namespace

void WalkFolder(const std::string &root, const struct stat &st, const Options &options, const InputSink &sink) {
    Walk(options, sink, st.st_dev).Run(FolderToRead{root, st.st_dev, st.st_ino, {}});
}

void ExpandPath(const std::string &path, const Options &options, const InputSink &sink, const FolderSink &walk) {
    if (path == "-") { sink(ReadStandardInput()); return; }
    if (options.recursive) {
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            walk(path, st);
            return;
        }
    }
    // Anything else, folders without -r included, is refused or identified
    // by Identify, which says why.
    sink(PathInput(path, false));
}

}  // namespace fid
