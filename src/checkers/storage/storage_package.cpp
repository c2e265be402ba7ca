// Placeholder until the storage rules are written: keeps the classic answer.
#include "checkers/extended.h"

FIRefinement FIRefineStorage(FIReader * /*reader*/) { return {}; }
const char *FIStorageRuleName(uint16_t /*rule*/) { return nullptr; }
