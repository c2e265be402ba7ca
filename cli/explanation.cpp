/*
 * Turns the library's explanation of an answer into a basis, a warning and phrases for people.
 * FillEvidence comes first: it looks up the words and tests of the entry and the names of the
 * checker and the rule, then derives the basis and, from that, the warning. ExplainPhrase later
 * builds its line from those stored fields. Entry descriptions come from one table, built on first
 * use and shared by later calls.
 */
#include "explanation.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace fid {
namespace {

constexpr uint16_t kNameSize = 256;
constexpr uint16_t kCheckerNameSize = 64;
constexpr uint16_t kEvidenceSize = 512;
// The library's text heuristic looks at no more than the first 4096 bytes.
constexpr uint64_t kTextScanLimit = 4096;

// The family FIGetFormatInfo gives text formats: their names carry no promise
// about extensions.
constexpr const char *kTextFamily = "text";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Whether extension (any case) is one of the words of list (lower case,
// separated by single spaces).
bool IsOneOf(std::string_view extension, std::string_view list) {
    // Whole words are compared, by length first: for "JPEG" in "jpg jpeg", "jpg" fails on length,
    // four characters are dropped, and "jpeg" matches. At the last word find gives npos, so substr
    // takes all that remains and the loop ends after the comparison.
    while (!list.empty()) {
        size_t space = list.find(' ');
        std::string_view word = list.substr(0, space);
        if (word.size() == extension.size() &&
            std::equal(word.begin(), word.end(), extension.begin(), [](char w, char e) { return w == LowerAscii(e); }))
            return true;
        if (space == std::string_view::npos) break;
        list.remove_prefix(space + 1);
    }
    return false;
}

std::string IdName(uint16_t id) {
    char name[kNameSize] = "";
    FIGetIDString(id, name, sizeof name);
    return name;
}

struct DescribedEntry {
    std::string words;
    uint32_t tests = 0;
};

// Every entry described once, on first use (an entry decides for many
// files; its words never change).
const DescribedEntry &Describe(uint16_t entry) {
    // A static local is initialised once, even when several threads arrive together, and is only
    // read afterwards. Slot 0 is a placeholder, so that an entry's number is its index. The walk
    // ends at the first number for which the call returns 0 and reports no tests, so it relies on
    // entries being numbered from 1 without gaps.
    static const std::vector<DescribedEntry> table = [] {
        std::vector<DescribedEntry> all(1);   // entry 0: none
        for (uint16_t e = 1;; ++e) {
            DescribedEntry d;
            char words[kEvidenceSize] = "";
            if (FIDescribeEntry(e, &d.tests, words, sizeof words) == 0 && d.tests == 0) break;
            d.words = words;
            all.push_back(std::move(d));
        }
        return all;
    }();
    static const DescribedEntry none;
    // Numbers past the table get an empty description with no tests. Both objects are static, so
    // the returned reference stays valid after the call.
    return entry < table.size() ? table[entry] : none;
}

std::string EntrySuffix(uint16_t entry) { return " (entry " + std::to_string(entry) + ")"; }

std::string TextPhrase(const Outcome &outcome) {
    // The smaller of file size and scan limit: a file of 100 bytes reports 100, one of 10000
    // reports 4096.
    std::string bytes = std::to_string(std::min(outcome.size, kTextScanLimit));
    if (outcome.id == FI_UNIDENTIFIED) return "text heuristic: " + bytes + " bytes, not text";
    return "text heuristic: " + bytes + " bytes, none outside text";
}

// The checker is known by a format ID, which IdName turns into the format's name; its own name and
// the entry's evidence are left out of the phrase when empty.
std::string CheckerPhrase(const Outcome &outcome) {
    std::string phrase = "checker ";
    if (!outcome.checkerName.empty()) phrase += outcome.checkerName + " ";
    phrase += "for " + IdName(outcome.why.checker);
    if (!outcome.evidence.empty()) {
        phrase += ", after ";
        phrase += outcome.evidence;
    }
    return phrase + EntrySuffix(outcome.entry);
}

std::string RulePhrase(const Outcome &outcome) {
    std::string phrase = "extended rule " + std::to_string(outcome.why.rule);
    if (!outcome.ruleName.empty()) phrase += " (" + outcome.ruleName + ")";
    return phrase;
}

std::string BasisPhrase(const Outcome &outcome) {
    const std::string tried = std::to_string(outcome.why.entriesRun);
    switch (outcome.basis) {
        case Basis::Signature: return std::string(outcome.evidence) + EntrySuffix(outcome.entry);
        case Basis::Extension: return std::string(outcome.evidence) + " alone" + EntrySuffix(outcome.entry);
        case Basis::Checker: return CheckerPhrase(outcome);
        case Basis::Text: return TextPhrase(outcome);
        case Basis::Rule: return RulePhrase(outcome);
        case Basis::Nothing: return "nothing matched (" + tried + " entries tried); text fallback off";
        case Basis::Failed: break;
    }
    return "not identified";
}

}  // namespace

// With no default case, a compiler can warn when a new Basis is not handled here. Failed, and any
// value outside the list, ends at the last return.
const char *BasisWord(Basis basis) {
    switch (basis) {
        case Basis::Signature: return "signature";
        case Basis::Checker: return "checker";
        case Basis::Extension: return "extension";
        case Basis::Text: return "text";
        case Basis::Rule: return "rule";
        case Basis::Nothing: return "nothing";
        case Basis::Failed: break;
    }
    return "failed";
}

Basis BasisOf(const FIExplanation &why, uint32_t entryTests) {
    switch (why.decidedBy) {
        case FI_DECIDED_ENTRY:
            // Extension is the basis only when the entry tests neither bytes nor a class ID. An
            // entry that tests both bytes and extension counts as Signature, and so does one with
            // no test bits.
            return (entryTests & FI_ENTRY_TESTS_EXTENSION) != 0 &&
                           (entryTests & (FI_ENTRY_TESTS_BYTES | FI_ENTRY_TESTS_CLASSID)) == 0
                       ? Basis::Extension
                       : Basis::Signature;
        case FI_DECIDED_CHECKER: return Basis::Checker;
        case FI_DECIDED_TEXT: return Basis::Text;
        case FI_DECIDED_RULE: return Basis::Rule;
        case FI_DECIDED_NOTHING: return Basis::Nothing;
        default: return Basis::Failed;
    }
}

// Only the last part of the path counts, and only its last dot: "a/b.tar.gz" gives "gz", while
// "dir.d/file" gives nothing. The result is a view, so the path's characters must outlive it.
std::string_view ExtensionOf(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = base.rfind('.');
    // ".profile" is a hidden name, not an extension; "name." has none.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == base.size()) return {};
    return base.substr(dot + 1);
}

const char *WarningFor(Basis basis, uint16_t id, std::string_view path) {
    // Tested first, so an answer resting on the extension alone gets this warning whatever its ID;
    // the exemptions below apply to mismatches only.
    if (basis == Basis::Extension) return kWarningExtensionAlone;
    if (basis == Basis::Failed || id == FI_UNIDENTIFIED || id == FI_TEXT) return nullptr;
    FIFormatInfo info{};
    // Without a list of usual extensions there is nothing to disagree with, so an unknown ID or an
    // empty list gives no warning.
    if (FIGetFormatInfo(id, &info) == 0 || info.extensions == nullptr || info.extensions[0] == '\0') return nullptr;
    if (info.family != nullptr && std::strcmp(info.family, kTextFamily) == 0) return nullptr;
    std::string_view extension = ExtensionOf(path);
    if (extension.empty() || IsOneOf(extension, info.extensions)) return nullptr;
    return kWarningExtensionMismatch;
}

bool EvidenceShown(const Options &options) {
    return options.format != OutputFormat::Text || options.explain || !options.report.empty();
}

// Expects id, path and why to be set already. Zero for the entry, checker or rule means there was
// none, and the matching text fields are then left as they were.
void FillEvidence(Outcome &outcome) {
    const FIExplanation &why = outcome.why;
    outcome.entry = why.entry;
    uint32_t tests = 0;
    if (why.entry != 0) {
        const DescribedEntry &described = Describe(why.entry);
        tests = described.tests;
        outcome.evidence = described.words;
    }
    if (why.checker != 0) {
        // Starts as an empty string, so that the name is still terminated if the call writes
        // nothing.
        char checker[kCheckerNameSize] = "";
        FIGetCheckerName(why.checker, checker, sizeof checker);
        outcome.checkerName = checker;
    }
    if (why.rule != 0) {
        char rule[kNameSize] = "";
        FIGetRuleName(why.rule, rule, sizeof rule);
        outcome.ruleName = rule;
    }
    // The order matters: the basis needs the tests found above, and the warning needs the basis.
    outcome.basis = BasisOf(why, tests);
    outcome.warning = WarningFor(outcome.basis, outcome.id, outcome.path);
}

// Reads the basis, names, evidence and warning that FillEvidence stores, so for an identified
// outcome that must have run before.
std::string ExplainPhrase(const Outcome &outcome) {
    std::string phrase = BasisPhrase(outcome);
    // A rule that only set a classic entry aside is named after what decided.
    if (outcome.basis != Basis::Rule && outcome.why.rule != 0) phrase += "; " + RulePhrase(outcome);
    if (outcome.warning != nullptr) phrase += std::string("; warning: ") + outcome.warning;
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
