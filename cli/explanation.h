// Words for what decided an answer (--explain), shared by the output formats.
#pragma once

#include <string>

#include "outcome.h"

namespace fid {

// "entry", "checker", "text", "rule" or "nothing": what decided, as one word.
const char *DecidedByWord(const FIExplanation &why);

// A short phrase for people: "table entry 133", "table entry 75, checker
// FICheckHtml", "text heuristic after 328 entries", "no entry matched (328 tried)",
// "extended rule 1 (ELF header)".
std::string ExplainPhrase(const Outcome &outcome);

// The media-type parameter value of an FI_CHARSET_... ("utf-8"); nullptr for none.
const char *CharsetName(uint16_t charset);

}  // namespace fid
