/*
 * Holds the table of permitted changes to a classic answer and looks a change up in it. A row
 * matches when the rule number lies in its inclusive range and its predicate accepts the classic
 * record, some predicates looking also at how that answer was decided.
 */
#include "support/refinements.h"

#include "fi/fi.h"
#include "signature/bytecode.h"
#include "signature/table.h"

namespace fitest {
namespace {

// A classic entry that reads no byte of the file before it answers: a
// checker alone, or an extension alone. Its answer is a heuristic's.
bool EntryReadsNothingFirst(uint16_t entry) {
    // Entries are numbered from 1, so 0 and numbers past the table have no program to inspect.
    if (entry == 0 || entry > FISignatureEntryCount) return false;
    const uint8_t *e = FISignatureTable + FISignatureEntryStarts[entry - 1];
    // Steps over a leading extension test: two opcode bytes, a length byte and the characters. A
    // three-letter extension takes 6 bytes.
    if (e[0] == fisig::kEscape && e[1] == fisig::kExt) e += 3 + size_t{e[2]};
    return e[0] == fisig::kEscape && (e[1] == fisig::kCheck || e[1] == fisig::kId);
}

bool ClassicByHeuristic(const Recorded &classic) {
    return classic.decidedBy == FI_DECIDED_NOTHING || classic.decidedBy == FI_DECIDED_TEXT ||
           EntryReadsNothingFirst(classic.entry);
}

// Nothing but these may change a classic answer.
const Refinement kRefinements[] = {
    {"a strong signature, where a heuristic or nothing had decided", 1, 499,
     [](const Recorded &c, uint16_t) { return ClassicByHeuristic(c); }},
    {"a strong signature giving the classic answer itself (gzip, MIDI)", 1, 499,
     [](const Recorded &c, uint16_t id) { return id == c.id; }},
    {"PE header behind an MZ stub", 500, 500, [](const Recorded &c, uint16_t) { return c.id == 1800; }},
    {"an extension alone decides only when it is the whole extension", 590, 590,
     [](const Recorded &c, uint16_t) { return ClassicByHeuristic(c); }},
    {"ZIP package by its central directory", 600, 649,
     [](const Recorded &c, uint16_t) { return c.id == 1802 || c.id == 1803; }},
    {"structured storage by its streams", 650, 699, [](const Recorded &c, uint16_t) { return c.id == FI_UNIDENTIFIED; }},
    {"text: empty, encodings, XML vocabularies, JSON, scripts, armour", 700, 799, [](const Recorded &c, uint16_t) {
         return c.id == FI_UNIDENTIFIED || c.id == FI_TEXT || c.id == 1101 || c.id == 1150;
     }},
};

}  // namespace

const Refinement *AllowedBy(uint16_t rule, const Recorded &classic, uint16_t extendedId) {
    // Ranges may repeat, so a refused row does not end the search. Rule 620 over classic 1802
    // finds the ZIP row; over 1800 it finds none and gives nullptr.
    for (const Refinement &r : kRefinements)
        if (rule >= r.firstRule && rule <= r.lastRule && r.applies(classic, extendedId)) return &r;
    return nullptr;
}

}  // namespace fitest
