// Placeholder: answers "not this format" until the checker is written.
#include "checkers/checkers.h"

uint16_t FICheckPostScript(FIReader *) { return 0; }
uint16_t FICheckEpsTiffPreview(FIReader *) { return 0; }
