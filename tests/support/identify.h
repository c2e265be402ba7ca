// Identification of test bytes through the bundled host's memory objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fi/fi_host.h"

namespace fitest {

// FIIdHandle over a memory object named `name`; text fallback as asked.
uint16_t IdentifyBytes(const std::vector<uint8_t> &bytes, const std::string &name = "file.bin",
                       bool textFallback = false);
uint16_t IdentifyText(const std::string &text, const std::string &name = "file.bin", bool textFallback = false);

// Sets the global option set for its lifetime; restores "none" after.
class ScopedOptions {
public:
    explicit ScopedOptions(uint32_t idFlags);
    ~ScopedOptions();
    ScopedOptions(const ScopedOptions &) = delete;
    ScopedOptions &operator=(const ScopedOptions &) = delete;

private:
    UTOptionSet *set_;
};

// Reads a file of the test tree (relative to tests/).
std::vector<uint8_t> ReadTestFile(const std::string &relative);

}  // namespace fitest
