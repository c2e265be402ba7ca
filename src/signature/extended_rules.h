// The extended catalogue's own rules, by number. A rule number names what
// decided in an explanation (FIExplanation.rule, FIGetRuleName); numbers
// below 600 are these, 600 and up belong to the refiners of containers and
// text. Strong signatures of the extended table are 1..499, refinements of
// a classic answer 500..599. Numbers are never reused for another rule.
#pragma once

#include <cstdint>

namespace fiext {

enum Rule : uint16_t {
    // Strong signatures, tried before the classic walk
    kRuleElf = 1,
    kRuleMachO = 2,
    kRuleMachOFat = 3,
    kRuleJavaClass = 4,
    kRuleWebAssembly = 5,
    kRulePythonBytecode = 6,
    kRuleAr = 7,
    kRuleDebianPackage = 8,
    kRuleRpm = 9,
    kRuleXz = 10,
    kRuleZstd = 11,
    kRuleSevenZip = 12,
    kRuleBzip2 = 13,
    kRuleLz4 = 14,
    kRuleLzip = 15,
    kRuleCpio = 16,
    kRuleSqlite = 17,
    kRuleParquet = 18,
    kRuleTrueType = 19,
    kRuleOpenType = 20,
    kRuleFontCollection = 21,
    kRuleWoff = 22,
    kRuleWoff2 = 23,
    kRuleWebP = 24,
    kRuleFlac = 25,
    kRuleMidi = 26,
    kRuleGzip = 27,
    kRuleGettext = 28,
    kRuleIsoMedia = 29,
    kRuleMatroska = 30,
    kRuleOgg = 31,
    kRuleId3 = 32,
    kRuleDicom = 33,
    kRuleIccProfile = 34,
    kRuleTerminfo = 35,
    kRuleHdf5 = 36,
    kRuleJavaModule = 37,
    kRuleMpegFrames = 38,
    kLastStrongRule = 499,

    // Refinements of a classic answer, after the classic walk
    kRulePortableExecutable = 500,
    kRuleExactExtension = 590,
    kLastCoreRule = 599,
};

}  // namespace fiext
