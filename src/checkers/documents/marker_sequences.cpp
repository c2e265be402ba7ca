// Placeholder: answers "not this format" until the checker is written.
#include "checkers/checkers.h"

uint16_t FICheckEscapeHeader(FIReader *) { return 0; }
uint16_t FICheckPipeSequence120(FIReader *) { return 0; }
uint16_t FICheckPipeSequence118(FIReader *) { return 0; }
uint16_t FICheckWordProHeader(FIReader *) { return 0; }
