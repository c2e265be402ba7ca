// Wraps any host object and meters what the library asks of it: bytes read
// and calls made, summed over the object and every stream or storage opened
// through it. Lets tests hold identification to its reading budget on real
// files, structured storages included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fi/fi.h"

namespace fitest {

struct HostMeter {
    uint64_t bytesRead = 0;
    uint64_t reads = 0, seeks = 0, tells = 0, opens = 0;
};

// Takes ownership of `inner`; closing the result closes it. nullptr when out of memory.
IOObject *MeterObject(IOObject *inner, HostMeter *meter);

// One identification through a metered object. opened is false (and id 0)
// when the object could not be made.
struct MeteredAnswer {
    bool opened = false;
    uint16_t id = 0;
    HostMeter meter;
};

// Takes ownership of `inner` and closes it.
MeteredAnswer IdentifyMetered(IOObject *inner);
MeteredAnswer IdentifyMetered(const std::string &path);
// The bytes as a memory object named `name`.
MeteredAnswer IdentifyMetered(const std::vector<uint8_t> &bytes, const char *name);

}  // namespace fitest
