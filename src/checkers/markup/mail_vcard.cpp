// Placeholder: answers "not this format" until the checker is written.
#include "checkers/checkers.h"

uint16_t FICheckMailHeaders(FIReader *) { return 0; }
uint16_t FICheckVCard(FIReader *) { return 0; }
