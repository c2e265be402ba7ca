// Placeholder until the checker is written: recognises nothing.
#include "checkers/extended.h"

uint16_t FICheckIsoMedia(FIReader * /*reader*/) { return 0; }
