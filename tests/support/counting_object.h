// An in-memory IOObject that counts the host calls made on it, for tests
// that hold the reader and the checkers to their costs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fi/fi.h"

namespace fitest {

struct CountingObject {
    IOObject io;  // first: an IOObject pointer is a CountingObject pointer
    std::vector<uint8_t> data;
    std::string name;
    uint64_t pos = 0;
    int reads = 0, seeks = 0, tells = 0, closes = 0, infos = 0, opens = 0;
    uint64_t bytesRead = 0;
    bool failReads = false;
    bool failEndSeeks = false;  // Seek from the end fails, as for a file past 32-bit positions
    bool failSetSeeks = false;  // Seek from the start fails
    uint32_t smallReadsGiveOne = 0;  // a read asking for fewer bytes than this delivers one at most
    // Where the host stood after each Seek and each Read, in call order,
    // and the places it was sought to.
    std::vector<uint64_t> positions, seekTargets;

    explicit CountingObject(std::vector<uint8_t> bytes, std::string fileName = "file.bin");
    CountingObject(const CountingObject &) = delete;
    CountingObject &operator=(const CountingObject &) = delete;

    void ResetCounts() { reads = seeks = tells = closes = infos = opens = 0; bytesRead = 0; }
    int HostCalls() const { return reads + seeks + tells; }
};

}  // namespace fitest
