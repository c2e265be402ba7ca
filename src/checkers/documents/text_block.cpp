// Placeholder: answers "not this format" until the checker is written.
#include "checkers/checkers.h"

uint16_t FICheckTextBlockHeader(FIReader *) { return 0; }
uint16_t FICheckTextDirectory(FIReader *) { return 0; }
