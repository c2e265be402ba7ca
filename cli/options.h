// What the command line asks fid to do.
#pragma once

#include <string>
#include <vector>

namespace fid {

enum class OutputFormat { Text, Json, Csv };

enum class Action { Identify, Help, Version, ListFormats, UsageError };

struct Options {
    Action action = Action::Identify;
    std::string usageError;             // set when action is UsageError
    std::vector<std::string> paths;     // in the order given; "-" is standard input
    std::string filesFrom;              // --files-from; "-" is standard input; empty: none
    bool nulSeparated = false;          // -0: the list is NUL-separated
    bool recursive = false;
    bool follow = false;
    bool oneFileSystem = false;         // -x: a walk stays on the file system of the folder it starts in
    std::vector<std::string> excludes;  // --exclude: fnmatch patterns a walk leaves out
    bool brief = false;
    bool mime = false;
    bool explain = false;
    bool raw = false;                   // --raw: paths in text output and messages as they are
    bool textFallback = true;
    bool extended = true;               // false with --classic: the classic catalogue only
    bool summary = false;
    bool quiet = false;                 // no progress line; with a report, no records either
    std::string report;                 // --report: the HTML collection report to write; empty: none
    unsigned jobs = 0;                  // -j 0 or none: resolved to the number of cores
    OutputFormat format = OutputFormat::Text;
};

// Reads argv. Never exits; a malformed command line gives Action::UsageError.
Options ParseOptions(int argc, char **argv);

// The number of cores this process may run on (at least 1).
unsigned DefaultJobCount();

}  // namespace fid
