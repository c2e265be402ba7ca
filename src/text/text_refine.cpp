// Placeholder until the text rules are written: keeps the classic answer.
#include "text/text_refine.h"

FIRefinement FIRefineText(FIReader * /*reader*/, uint16_t /*classicId*/, bool /*textFallback*/) { return {}; }
const char *FITextRuleName(uint16_t /*rule*/) { return nullptr; }
