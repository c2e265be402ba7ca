// Placeholder: answers "not this format" until the checker is written.
#include "checkers/checkers.h"

uint16_t FICheckRecordBackLink(FIReader *) { return 0; }
uint16_t FICheckSlotSentinel(FIReader *) { return 0; }
