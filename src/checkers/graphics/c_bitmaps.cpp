// Placeholder: answers "not this format" until the checker is written.
#include "checkers/checkers.h"

uint16_t FICheckXbm(FIReader *) { return 0; }
uint16_t FICheckXpm(FIReader *) { return 0; }
