// One step of a walk spread over threads: an entry looked at and, where it
// is a folder, read. A step comes to the inputs and the further steps that
// stand in its place, in walk order, so that steps taken on any thread in
// any order still give the inputs of the walk on one thread.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "options.h"
#include "outcome.h"

namespace fid {

// The folders a step lies in, innermost first: a folder among them met
// again is a loop.
struct Ancestry {
    dev_t dev;
    ino_t ino;
    std::shared_ptr<const Ancestry> parent;
};

struct FolderListing;

struct WalkTask {
    std::string path;
    unsigned char type = 0;                   // d_type its folder gave
    bool isRoot = false;                      // a folder given by the user, looked at already
    dev_t rootDev = 0;                        // the root's identity, for isRoot
    ino_t rootIno = 0;
    dev_t startDevice = 0;                    // the file system the walk started on (-x)
    std::shared_ptr<const Ancestry> parent;   // null for a root
    // Set for a part of a big folder read already: its entries [from, to),
    // which the step turns into inputs.
    std::shared_ptr<const FolderListing> listing;
    size_t from = 0;
    size_t to = 0;

    static WalkTask Root(const std::string &path, const struct stat &st);
    // Whether the step only turns entries read already into inputs, and so
    // reads nothing further.
    bool ReadsNothing() const { return listing != nullptr; }
};

// One thing a step comes to: an input, or a further step where task is set.
struct WalkItem {
    Input input;
    std::unique_ptr<WalkTask> task;
};

// Takes the step; what stands in its place, in order.
std::vector<WalkItem> TakeStep(WalkTask &task, const Options &options);

}  // namespace fid
