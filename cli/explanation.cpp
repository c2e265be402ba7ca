#include "explanation.h"

namespace fid {

const char *DecidedByWord(const FIExplanation &why) {
    switch (why.decidedBy) {
        case FI_DECIDED_ENTRY: return "entry";
        case FI_DECIDED_CHECKER: return "checker";
        case FI_DECIDED_TEXT: return "text";
        case FI_DECIDED_NOTHING: return "nothing";
        default: return "failed";
    }
}

std::string ExplainPhrase(const Outcome &outcome) {
    const FIExplanation &why = outcome.why;
    const std::string tried = std::to_string(why.entriesRun);
    switch (why.decidedBy) {
        case FI_DECIDED_ENTRY: return "table entry " + std::to_string(why.entry);
        case FI_DECIDED_CHECKER:
            return "table entry " + std::to_string(why.entry) + ", checker " +
                   (outcome.checkerName.empty() ? std::to_string(why.checker) : outcome.checkerName);
        case FI_DECIDED_TEXT: return "text heuristic after " + tried + " entries";
        case FI_DECIDED_NOTHING: return "no entry matched (" + tried + " tried)";
        default: return "not identified";
    }
}

}  // namespace fid
