// Placeholder: answers "not this format" until the checker is written.
#include "checkers/checkers.h"

uint16_t FICheckNativeContent(FIReader *) { return 0; }
uint16_t FICheckSummaryInfoVersion(FIReader *) { return 0; }
uint16_t FICheckWorkbookYear(FIReader *) { return 0; }
