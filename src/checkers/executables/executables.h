// Executables and object files of today's systems.
#pragma once

#include <cstdint>

#include "io/reader.h"
#include "signature/refinement.h"

// ELF header: relocatable object, executable, PIE executable, shared object, core dump.
uint16_t FICheckElf(FIReader *reader);

// An MZ program whose header points to a PE header: PE32 or PE32+, program
// or DLL. Keeps the classic answer (id 0) when there is no PE header.
FIRefinement FIRefinePortableExecutable(FIReader *reader);
