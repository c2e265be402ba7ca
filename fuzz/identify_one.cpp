// Identifies arbitrary bytes as a memory object. The first input byte picks
// the object's file name from the extensions the signature table tests (and
// a few it does not), so that extension-guarded entries are reached too,
// and whether the text fallback and the extended catalogue are on.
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
const char *const kPlainNames[] = {"file", "file.bin", "noext.", ".hidden", "notes.tgaxyz", "readme.commit"};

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

UTOptionSet *OptionsWith(uint32_t flags) {
    UTOptionSet *set = UTCreateOptionSet();
    UTSetOption(set, FIOPT_IDFLAGS, flags);
    return set;
}

constexpr uint8_t kTextFallbackBit = 0x80;
constexpr uint8_t kExtendedBit = 0x40;
constexpr uint8_t kNameBits = 0x3F;

}  // namespace

bool FuzzIdentify(const uint8_t *data, size_t size) {
    static const std::vector<std::string> names = TableFileNames();
    static UTOptionSet *const text = OptionsWith(FI_IDFLAG_TEXT);
    static UTOptionSet *const extended = OptionsWith(FI_IDFLAG_EXTENDED);
    static UTOptionSet *const both = OptionsWith(FI_IDFLAG_TEXT | FI_IDFLAG_EXTENDED);
    if (size == 0) return true;

    // Bit 7 of the selector turns the text fallback on, bit 6 the extended
    // catalogue; with neither there is no option set at all.
    uint8_t selector = data[0];
    UTOptionSet *const sets[] = {nullptr, extended, text, both};
    UTSetGlobalOptionSet(sets[((selector & kTextFallbackBit) ? 2 : 0) + ((selector & kExtendedBit) ? 1 : 0)]);
    IOMemorySpec spec{data + 1, uint32_t(size - 1), names[(selector & kNameBits) % names.size()].c_str()};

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
