// The fuzz targets' bodies, shared by the libFuzzer entry points and by the
// regression test that replays every kept finding. Each returns false when
// an invariant that must hold for any input is broken.
#pragma once

#include <cstddef>
#include <cstdint>

bool FuzzIdentify(const uint8_t *data, size_t size);
bool FuzzCompound(const uint8_t *data, size_t size);
bool FuzzZipDirectory(const uint8_t *data, size_t size);
