#include "explanation.h"

namespace fid {

const char *DecidedByWord(const FIExplanation &why) {
    switch (why.decidedBy) {
        case FI_DECIDED_ENTRY: return "entry";
        case FI_DECIDED_CHECKER: return "checker";
        case FI_DECIDED_TEXT: return "text";
        case FI_DECIDED_NOTHING: return "nothing";
        case FI_DECIDED_RULE: return "rule";
        default: return "failed";
    }
}

namespace {

std::string RulePhrase(const Outcome &outcome) {
    std::string phrase = "extended rule " + std::to_string(outcome.why.rule);
    if (!outcome.ruleName.empty()) phrase += " (" + outcome.ruleName + ")";
    return phrase;
}

std::string ClassicPhrase(const Outcome &outcome) {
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

}  // namespace

// A rule that decided says so; one that only set a classic entry aside is
// named after what decided instead.
std::string ExplainPhrase(const Outcome &outcome) {
    if (outcome.why.decidedBy == FI_DECIDED_RULE) return RulePhrase(outcome);
    std::string phrase = ClassicPhrase(outcome);
    if (outcome.why.rule != 0) phrase += "; " + RulePhrase(outcome);
    return phrase;
}

const char *CharsetName(uint16_t charset) {
    switch (charset) {
        case FI_CHARSET_ASCII: return "us-ascii";
        case FI_CHARSET_UTF8: return "utf-8";
        case FI_CHARSET_UTF16LE: return "utf-16le";
        case FI_CHARSET_UTF16BE: return "utf-16be";
        case FI_CHARSET_UTF32LE: return "utf-32le";
        case FI_CHARSET_UTF32BE: return "utf-32be";
        default: return nullptr;
    }
}

}  // namespace fid
