// One thing to identify, and what came of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fi/fi.h"

namespace fid {

// A path to open, bytes already taken in (standard input), or a path that
// failed before identification could start (an unreadable folder, a FIFO):
// all travel the same way so that every one of them is reported in input order.
struct Input {
    enum class Kind { Path, Memory, Failed };
    Kind kind = Kind::Path;
    std::string path;              // as given or as walked; "-" for standard input
    std::vector<uint8_t> bytes;    // Kind::Memory only
    std::string error;             // Kind::Failed only
    bool knownRegular = false;     // the walk saw a regular file: no need to look again
};

struct Outcome {
    std::string path;
    bool identified = false;
    uint16_t id = 0;
    std::string name;              // display name; may be empty
    const char *mediaType = "";
    FIExplanation why{};
    std::string checkerName;       // of why.checker; empty when none
    std::string ruleName;          // of why.rule; empty when none
    std::string error;             // why it was not identified
};

}  // namespace fid
