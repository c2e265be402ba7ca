// Placeholder: answers "not this format" until the checker is written.
#include "checkers/checkers.h"

uint16_t FICheckIconResource(FIReader *) { return 0; }
uint16_t FICheckXwd(FIReader *) { return 0; }
uint16_t FICheckNetpbm(FIReader *) { return 0; }
uint16_t FICheckRecordTriple(FIReader *) { return 0; }
