// Placeholder until the checker is written: recognises nothing.
#include "checkers/extended.h"

uint16_t FICheckId3Audio(FIReader * /*reader*/) { return 0; }
