// Turning the paths given into the inputs to identify: folders walked with
// -r, standard input taken in for "-".
#pragma once

#include <functional>
#include <string>

#include "options.h"
#include "outcome.h"

namespace fid {

using InputSink = std::function<void(Input &&)>;

// Hands sink the inputs that one path given by the user comes to, in order.
// A path given by the user is followed if it is a symbolic link; inside a
// walk, links are followed only with --follow.
void ExpandPath(const std::string &path, const Options &options, const InputSink &sink);

}  // namespace fid
