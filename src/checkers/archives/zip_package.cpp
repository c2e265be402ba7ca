// Placeholder until the ZIP package rules are written: keeps the classic answer.
#include "checkers/extended.h"

FIRefinement FIRefineZipPackage(FIReader * /*reader*/) { return {}; }
const char *FIZipRuleName(uint16_t /*rule*/) { return nullptr; }
