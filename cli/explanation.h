// The evidence for an answer: what it rests on (the basis), the warning it
// carries, and the words --explain shows.
#pragma once

#include <string>
#include <string_view>

#include "options.h"
#include "outcome.h"

namespace fid {

// Whether the chosen output shows the evidence: JSON and CSV carry it in
// every record, --explain adds it to a line of text, and the report counts
// by basis and warning. A plain line of text does without it.
bool EvidenceShown(const Options &options);

// Fills basis, entry, evidence, checkerName, ruleName and warning of an
// identified outcome from outcome.why, outcome.id and outcome.path.
void FillEvidence(Outcome &outcome);

// The basis of an answer, from the explanation and what the deciding entry
// tests (FI_ENTRY_TESTS_... bits).
Basis BasisOf(const FIExplanation &why, uint32_t entryTests);

// The warning an answer carries, or null: "extension alone" when it rests on
// the file-name extension, "extension mismatch" when the path's extension is
// not one of the format's usual extensions (never for 1999, plain text, a
// format with no usual extensions listed, or a name without an extension).
const char *WarningFor(Basis basis, uint16_t id, std::string_view path);

// The file-name extension of path (after the last dot of its last part), or
// "" when it has none; a view into path.
std::string_view ExtensionOf(std::string_view path);

// The evidence in words for people: "bytes 'GIF8' '7'|'9' at offset 0
// (entry 158)", "file-name extension .TGA alone (entry 158)", "checker
// FICheckHtml for HTML document (entry 75)", "text heuristic: 4096 bytes,
// none outside text", "nothing matched (328 entries tried); text fallback off",
// "extended rule 1 (ELF header)". A rule that only set a classic entry
// aside follows what decided ("; extended rule 590 (...)"). The warning, if
// any, comes last after "; warning: ".
std::string ExplainPhrase(const Outcome &outcome);

// The media-type parameter value of an FI_CHARSET_... ("utf-8"); nullptr for none.
const char *CharsetName(uint16_t charset);

}  // namespace fid
