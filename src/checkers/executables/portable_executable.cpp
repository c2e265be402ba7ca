// PE/COFF behind an MZ stub: the stub's e_lfanew field points to "PE\0\0",
// the COFF header and the optional header, whose magic tells PE32 from
// PE32+, and whose characteristics mark a DLL.
#include <array>

#include "checkers/executables/executables.h"
#include "formats/registry.h"
#include "io/read_at.h"
#include "signature/extended_rules.h"

namespace {

constexpr uint32_t kLfanewOffset = 0x3C;
constexpr uint32_t kSmallestLfanew = 0x40;  // past the MZ header itself
constexpr uint32_t kLargestLfanew = 0x10000 - 64;  // within the 64 KiB an extended rule may read
constexpr size_t kSignatureSize = 4;
constexpr size_t kCoffSize = 20;
constexpr size_t kCharacteristicsAt = kSignatureSize + 18;
constexpr size_t kOptionalSizeAt = kSignatureSize + 16;
constexpr size_t kOptionalMagicAt = kSignatureSize + kCoffSize;
constexpr uint16_t kCharacteristicExecutable = 0x0002;
constexpr uint16_t kCharacteristicDll = 0x2000;
constexpr uint16_t kMagicPe32 = 0x10B, kMagicPe32Plus = 0x20B;
constexpr uint16_t kSmallestOptionalHeader = 2;

}  // namespace

FIRefinement FIRefinePortableExecutable(FIReader *reader) {
    std::array<uint8_t, 4> lfanewBytes{};
    if (!FIReadAt(reader, kLfanewOffset, lfanewBytes)) return {};
    uint32_t lfanew = FILoad32(lfanewBytes, 0, false);
    if (lfanew < kSmallestLfanew || lfanew > kLargestLfanew) return {};
    std::array<uint8_t, kOptionalMagicAt + 2> pe{};
    if (!FIReadAt(reader, lfanew, pe)) return {};
    if (pe[0] != 'P' || pe[1] != 'E' || pe[2] != 0 || pe[3] != 0) return {};
    uint16_t characteristics = FILoad16(pe, kCharacteristicsAt, false);
    if ((characteristics & kCharacteristicExecutable) == 0) return {};
    if (FILoad16(pe, kOptionalSizeAt, false) < kSmallestOptionalHeader) return {};
    const bool dll = (characteristics & kCharacteristicDll) != 0;
    switch (FILoad16(pe, kOptionalMagicAt, false)) {
        case kMagicPe32:
            return {dll ? fiformat::kPe32Dll : fiformat::kPe32Executable, fiext::kRulePortableExecutable, 0};
        case kMagicPe32Plus:
            return {dll ? fiformat::kPe32PlusDll : fiformat::kPe32PlusExecutable, fiext::kRulePortableExecutable, 0};
        default: return {};
    }
}
