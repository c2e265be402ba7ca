/*
 * Runs identification over bytes in memory and loads test data files. The ID flags are installed
 * as global options for the length of one call.
 */
#include "support/identify.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fitest {

ScopedOptions::ScopedOptions(uint32_t idFlags) : set_(UTCreateOptionSet()) {
    UTSetOption(set_, FIOPT_IDFLAGS, idFlags);
    UTSetGlobalOptionSet(set_);
}

ScopedOptions::~ScopedOptions() {
    // Uninstalls the set before freeing it. No earlier global set is restored, so these scopes
    // should not be nested.
    UTSetGlobalOptionSet(nullptr);
    UTFreeOptionSet(set_);
}

uint16_t IdentifyBytes(const std::vector<uint8_t> &bytes, const std::string &name, bool textFallback) {
    ScopedOptions options(textFallback ? 1u : 0u);
    // The spec points at the caller's bytes and name, which stay alive until after Close.
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), name.c_str()};
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, 1) != 0) throw std::runtime_error("IOOpen failed");
    // Stays 0 if FIIdHandle stores nothing, as its return value is not looked at.
    uint16_t id = 0;
    FIIdHandle(io, &id);
    io->Close(io);
    return id;
}

uint16_t IdentifyText(const std::string &text, const std::string &name, bool textFallback) {
    return IdentifyBytes(std::vector<uint8_t>(text.begin(), text.end()), name, textFallback);
}

std::vector<uint8_t> ReadTestFile(const std::string &relative) {
    std::ifstream in(std::string(FI_TEST_DATA_DIR) + "/" + relative, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read test file " + relative);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fitest
