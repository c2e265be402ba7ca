// Placeholder: answers "not this format" until the checker is written.
#include "checkers/checkers.h"

uint16_t FICheckTaggedRecords(FIReader *) { return 0; }
