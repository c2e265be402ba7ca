// The tape-archive header test, shared by the checker and its tests.
#pragma once

#include <cstdint>

inline constexpr uint16_t kTarBlockSize = 512;

// Whether the 512-byte block is a tar header: octal numeric fields and a
// checksum that matches the block (or, failing that, a zero word sum).
bool FIIsTarHeaderBlock(const uint8_t *block);

// Reads `length` bytes of octal text, passing over NULs and spaces wherever
// they stand. True when nothing else was met; *value always receives the
// digits taken (those before a bad byte, if any).
bool FIParseOctalField(const uint8_t *field, int16_t length, uint32_t *value);
