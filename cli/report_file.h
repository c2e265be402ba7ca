// --report: the collection report written to its file at the end of a run.
#pragma once

#include <chrono>
#include <string>

#include "collection.h"
#include "options.h"

namespace fid {

// Whether the report file can be written: "" when it can, else the reason.
// Leaves an empty file where there was none.
std::string CheckReportFile(const std::string &path);

// Writes the report of collection to options.report; returns the reason it
// could not be written, or "" when it was. started: when the run began.
std::string WriteReportFile(const Options &options, const Collection &collection,
                            std::chrono::steady_clock::time_point started);

}  // namespace fid
