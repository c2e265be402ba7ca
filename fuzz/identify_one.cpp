// Identifies arbitrary bytes as a memory object. The first input byte picks
// the object's file name from the extensions the signature table tests (and
// a few it does not), so that extension-guarded entries are reached too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fi/fi.h"
#include "fi/fi_host.h"
#include "signature/bytecode.h"
#include "signature/table.h"
#include "fuzz/targets.h"

namespace {

// File names that no table entry names, so the byte-only paths are fuzzed too.
const char *const kPlainNames[] = {"file", "file.bin", "noext.", ".hidden"};

// Every EXT operand of the table, as "file.<ext>" in lower case.
std::vector<std::string> TableFileNames() {
    std::vector<std::string> names(std::begin(kPlainNames), std::end(kPlainNames));
    const uint8_t *table = FISignatureTable;
    for (size_t i = 0; i + 1 < FISignatureTableSize;) {
        if (table[i] != fisig::kEscape) { ++i; continue; }
        size_t length = fisig::EscapeLength(table + i);
        if (table[i + 1] == fisig::kExt && i + length <= FISignatureTableSize) {
            std::string name = "file.";
            for (size_t k = 3; k < length; ++k) name += char(table[i + k] | 0x20);
            names.push_back(name);
        }
        i += length;
    }
    return names;
}

UTOptionSet *TextFallbackOptions() {
    UTOptionSet *set = UTCreateOptionSet();
    UTSetOption(set, FIOPT_IDFLAGS, 1);
    return set;
}

}  // namespace

bool FuzzIdentify(const uint8_t *data, size_t size) {
    static const std::vector<std::string> names = TableFileNames();
    static UTOptionSet *const fallback = TextFallbackOptions();
    if (size == 0) return true;

    // Bit 7 of the selector turns the text fallback on.
    uint8_t selector = data[0];
    UTSetGlobalOptionSet((selector & 0x80) ? fallback : nullptr);
    IOMemorySpec spec{data + 1, uint32_t(size - 1), names[(selector & 0x7F) % names.size()].c_str()};

    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, 0) != 0) return true;
    uint16_t id = 0;
    FIIdHandle(io, &id);
    // The object must be left usable at offset 0.
    uint32_t position = 1;
    bool leftAtStart = io->Tell(io, &position) == 0 && position == 0;
    io->Close(io);

    // FIIdFile, which opens the object itself, must answer as FIIdHandle did.
    uint16_t byPath = 0;
    FIIdFile(IOSPEC_MEMORY, &spec, 0, &byPath);
    return leftAtStart && byPath == id;
}
