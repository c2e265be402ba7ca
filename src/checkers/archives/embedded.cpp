// Placeholder: answers "not this format" until the checker is written.
#include "checkers/checkers.h"

uint16_t FICheckEmbeddedZip(FIReader *) { return 0; }
uint16_t FICheckEmbeddedLha(FIReader *) { return 0; }
