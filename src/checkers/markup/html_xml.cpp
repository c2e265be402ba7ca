// Placeholder: answers "not this format" until the checker is written.
#include "checkers/checkers.h"

uint16_t FICheckHtml(FIReader *) { return 0; }
uint16_t FICheckXml(FIReader *) { return 0; }
