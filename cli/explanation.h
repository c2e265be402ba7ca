// Words for what decided an answer (--explain), shared by the output formats.
#pragma once

#include <string>

#include "outcome.h"

namespace fid {

// "entry", "checker", "text" or "nothing": what decided, as one word.
const char *DecidedByWord(const FIExplanation &why);

// A short phrase for people: "table entry 133", "table entry 75, checker
// FICheckHtml", "text heuristic after 328 entries", "no entry matched (328 tried)".
std::string ExplainPhrase(const Outcome &outcome);

}  // namespace fid
