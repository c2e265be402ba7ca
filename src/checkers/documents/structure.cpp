// Placeholder: answers "not this format" until the checker is written.
#include "checkers/checkers.h"

uint16_t FICheckLengthChain(FIReader *) { return 0; }
uint16_t FICheckWordChecksum(FIReader *) { return 0; }
uint16_t FICheckPageMarkers(FIReader *) { return 0; }
