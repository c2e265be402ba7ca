// Wraps any host object and meters what the library asks of it: bytes read
// and calls made, summed over the object and every stream or storage opened
// through it. Lets tests hold identification to its reading budget on real
// files, structured storages included.
#pragma once

#include <cstdint>

#include "fi/fi.h"

namespace fitest {

struct HostMeter {
    uint64_t bytesRead = 0;
    uint64_t reads = 0, seeks = 0, tells = 0, opens = 0;
};

// Takes ownership of `inner`; closing the result closes it. nullptr when out of memory.
IOObject *MeterObject(IOObject *inner, HostMeter *meter);

}  // namespace fitest
