// ELF: the kind of object from the header's type field, and for a shared
// object whether its dynamic section marks it as a position-independent
// executable (DF_1_PIE in DT_FLAGS_1), as linkers do for PIE programs.
#include <array>

#include "checkers/executables/executables.h"
#include "formats/registry.h"
#include "io/read_at.h"

namespace {

constexpr size_t kIdentSize = 16;
constexpr size_t kHeaderSize64 = 64;
constexpr uint8_t kClass32 = 1, kClass64 = 2;
constexpr uint8_t kDataBigEndian = 2;
constexpr uint16_t kTypeRelocatable = 1, kTypeExecutable = 2, kTypeShared = 3, kTypeCore = 4;
constexpr uint32_t kProgramDynamic = 2;
constexpr uint64_t kTagNull = 0, kTagFlags1 = 0x6FFFFFFB;
constexpr uint64_t kFlag1Pie = 0x08000000;
// Bounds on what the file may make us read: program headers and dynamic
// entries are looked at up to these counts.
constexpr uint16_t kMaxProgramHeaders = 64;
constexpr uint32_t kMaxDynamicEntries = 256;

struct Layout {
    bool big;
    bool wide;  // 64-bit
    size_t word() const { return wide ? 8 : 4; }
};

uint64_t LoadWord(std::span<const uint8_t> b, size_t at, const Layout &l) {
    return l.wide ? FILoad64(b, at, l.big) : FILoad32(b, at, l.big);
}

// Where the dynamic segment starts and how many entries it holds; false
// when there is none the header lets us find.
bool FindDynamicSegment(FIReader *reader, std::span<const uint8_t> header, const Layout &l, uint64_t *offset,
                        uint64_t *entries) {
    uint64_t phoff = LoadWord(header, l.wide ? 32 : 28, l);
    uint16_t phentsize = FILoad16(header, l.wide ? 54 : 42, l.big);
    uint16_t phnum = FILoad16(header, l.wide ? 56 : 44, l.big);
    const size_t entrySize = l.wide ? 56 : 32;
    if (phentsize < entrySize || phnum > kMaxProgramHeaders || phoff > UINT32_MAX) return false;
    std::array<uint8_t, 56> ph{};
    for (uint16_t i = 0; i < phnum; ++i) {
        uint64_t at = phoff + uint64_t{i} * phentsize;
        if (at > UINT32_MAX || !FIReadAt(reader, uint32_t(at), std::span(ph).first(entrySize))) return false;
        if (FILoad32(ph, 0, l.big) != kProgramDynamic) continue;
        *offset = LoadWord(ph, l.wide ? 8 : 4, l);
        uint64_t size = LoadWord(ph, l.wide ? 32 : 16, l);
        *entries = size / (2 * l.word());
        return *offset <= UINT32_MAX;
    }
    return false;
}

bool MarkedPie(FIReader *reader, std::span<const uint8_t> header, const Layout &l) {
    uint64_t offset = 0, entries = 0;
    if (!FindDynamicSegment(reader, header, l, &offset, &entries)) return false;
    std::array<uint8_t, 16> entry{};
    const size_t size = 2 * l.word();
    for (uint64_t i = 0; i < entries && i < kMaxDynamicEntries; ++i) {
        uint64_t at = offset + i * size;
        if (at > UINT32_MAX || !FIReadAt(reader, uint32_t(at), std::span(entry).first(size))) return false;
        uint64_t tag = LoadWord(entry, 0, l);
        if (tag == kTagNull) return false;
        if (tag == kTagFlags1) return (LoadWord(entry, l.word(), l) & kFlag1Pie) != 0;
    }
    return false;
}

}  // namespace

uint16_t FICheckElf(FIReader *reader) {
    std::array<uint8_t, kHeaderSize64> header{};
    if (!FIReadAt(reader, 0, std::span(header).first(kIdentSize))) return 0;
    const uint8_t elfClass = header[4];
    if (elfClass != kClass32 && elfClass != kClass64) return 0;
    Layout layout{header[5] == kDataBigEndian, elfClass == kClass64};
    const size_t headerSize = layout.wide ? kHeaderSize64 : 52;
    if (!FIReadAt(reader, 0, std::span(header).first(headerSize))) return 0;
    switch (FILoad16(header, 16, layout.big)) {
        case kTypeRelocatable: return fiformat::kElfRelocatableObject;
        case kTypeExecutable: return fiformat::kElfExecutable;
        case kTypeCore: return fiformat::kElfCoreDump;
        case kTypeShared:
            return MarkedPie(reader, header, layout) ? fiformat::kElfPieExecutable : fiformat::kElfSharedObject;
        default: return 0;
    }
}
