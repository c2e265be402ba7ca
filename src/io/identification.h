// Everything one identification keeps while it runs, in one record that the
// driver holds on its stack: the facts the host gave about the object, the
// file's head, and the reader over the file. The reader carries a pointer
// to it, so the checkers reach the head through the reader they are given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/head_cache.h"
#include "io/reader.h"

inline constexpr size_t kHostClassIdSize = 16;
inline constexpr size_t kHostNameSize = 256;
inline constexpr size_t kHostExtensionSize = 3;

struct FIHostFacts {
    int32_t isStorage = 0;                 // the host said so and gave a class ID
    uint8_t classId[kHostClassIdSize] = {};
    char name[kHostNameSize] = {};         // NUL-terminated; empty when the host gave none
    char extension[kHostExtensionSize] = {};  // upper-cased, 0 where missing
    bool extensionCut = false;  // the name's extension is longer than the three characters kept
};

struct FIIdentification {
    FIHostFacts facts;
    FIHeadCache head;
    FIReader reader;
};
