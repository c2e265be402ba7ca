// Placeholder: answers "not this format" until the checker is written.
#include "checkers/checkers.h"

uint16_t FICheckDescriptorHeader(FIReader *) { return 0; }
uint16_t FICheckFieldTypeList(FIReader *) { return 0; }
uint16_t FICheckRepeatedKey(FIReader *) { return 0; }
