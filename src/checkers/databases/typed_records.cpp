// Placeholder: answers "not this format" until the checker is written.
#include "checkers/checkers.h"

uint16_t FICheckTypedRecords(FIReader *) { return 0; }
