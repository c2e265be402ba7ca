// Which markup a file is, from the start that xml_root reads: XML told from
// HTML by its declaration and root, and the XML vocabularies named by their
// root element and its namespace.
#pragma once

#include <cstdint>

#include "signature/refinement.h"
#include "text/xml_root.h"

namespace fitext {

// classicId: what the classic table answered (1101, 1150, 4022 or 1999);
// it counts as evidence (a classic XML answer saw an <?xml tag). id 0 when
// the start says nothing about markup.
FIRefinement ClassifyMarkup(const MarkupStart &start, uint16_t classicId);

// Whether name (any case) is an element of HTML, current or obsolete.
bool IsHtmlElementName(std::string_view name);

}  // namespace fitext
