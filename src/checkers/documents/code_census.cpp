// Placeholder: answers "not this format" until the checker is written.
#include "checkers/checkers.h"

uint16_t FICheckCodeCensus(FIReader *) { return 0; }
