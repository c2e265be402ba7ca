// Scripts by their #! line: the interpreter it names, directly
// ("#!/bin/sh", "#! /usr/bin/perl -w") or through env ("#!/usr/bin/env
// python3", "#!/usr/bin/env -S node --no-warnings"). Versioned names count
// as their interpreter (python3.11, perl5.36, ruby3.1).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace fitext {

// The registry ID of the script the line names; 0 when the bytes do not
// begin with "#!" or name an interpreter not listed here.
uint16_t ScriptFromShebang(std::span<const uint8_t> body);

// The interpreter command a #! line runs, after env and its options: its
// base name ("python3" of "/usr/bin/env python3"); empty when none.
std::string_view ShebangInterpreter(std::span<const uint8_t> body);

}  // namespace fitext
