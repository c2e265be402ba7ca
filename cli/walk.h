// Turning the paths given into the inputs to identify: folders walked with
// -r, standard input taken in for "-".
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

#include "options.h"
#include "outcome.h"

namespace fid {

using InputSink = std::function<void(Input &&)>;
// Takes a folder to walk (-r): its path as given, and what a look found.
using FolderSink = std::function<void(const std::string &root, const struct stat &st)>;

// Hands the inputs that one path given by the user comes to, in order, to
// sink, and a folder to walk to walk. A path given by the user is followed
// if it is a symbolic link; inside a walk, links are followed only with
// --follow.
void ExpandPath(const std::string &path, const Options &options, const InputSink &sink, const FolderSink &walk);

// Walks the folder root on this thread, handing sink its inputs in order.
void WalkFolder(const std::string &root, const struct stat &st, const Options &options, const InputSink &sink);

}  // namespace fid
