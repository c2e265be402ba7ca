// Placeholder until the checker is written: recognises nothing.
#include "checkers/extended.h"

uint16_t FICheckIccProfile(FIReader * /*reader*/) { return 0; }
