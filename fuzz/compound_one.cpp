// Drives the bundled host's compound-file reader over arbitrary bytes: opens
// the container, then well-known and data-derived streams and sub-storages,
// and reads, seeks and queries each of them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fi/fi.h"
#include "fi/fi_host.h"
#include "fuzz/targets.h"

namespace {

// Element names that real documents carry, so that damaged copies of real
// files reach the stream code without the fuzzer having to guess them.
const char *const kKnownNames[] = {
    "WordDocument", "Workbook", "Book", "PowerPoint Document", "Contents", "CONTENTS",
    "\005SummaryInformation", "\001CompObj", "\001Ole", "1Table", "0Table", "Data",
    "Equation Native", "MatOST", "VisioDocument", "Quill", "PerfectOffice_MAIN", "Root Entry",
};

constexpr size_t kDirectoryEntrySize = 128;     // compound-file directory entries
constexpr size_t kNameBytes = 64;               // UTF-16 name field of an entry
constexpr size_t kMaxDerivedNames = 48;
constexpr size_t kMaxDepth = 2;
constexpr uint32_t kReadChunk = 700;            // odd size, so reads straddle sectors
constexpr int kMaxReads = 64;

// Names that look like directory entries at 128-byte boundaries of the data:
// UTF-16LE code units below 256, kept as one byte each.
std::vector<std::string> DerivedNames(const uint8_t *data, size_t size) {
    std::vector<std::string> names;
    for (size_t at = 0; at + kDirectoryEntrySize <= size && names.size() < kMaxDerivedNames;
         at += kDirectoryEntrySize) {
        std::string name;
        for (size_t k = 0; k + 1 < kNameBytes; k += 2) {
            uint8_t low = data[at + k], high = data[at + k + 1];
            if (high != 0 || low == 0) break;
            name += char(low);
        }
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

// Reads, seeks and tells through an open stream, steered by the input bytes.
bool Exercise(IOObject *stream, const uint8_t *data, size_t size) {
    uint8_t buffer[kReadChunk];
    uint32_t position = 0;
    stream->Tell(stream, &position);
    for (int i = 0; i < kMaxReads; ++i) {
        uint32_t count = 0;
        if (stream->Read(stream, buffer, kReadChunk, &count) != 0 || count == 0) break;
        if (count > kReadChunk) return false;
    }
    for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
        int32_t offset;
        std::memcpy(&offset, data + i, sizeof offset);
        stream->Seek(stream, uint16_t(i / 4 % 3), offset);
        uint32_t count = 0;
        stream->Read(stream, buffer, 1 + data[i] % kReadChunk, &count);
        stream->Tell(stream, &position);
    }
    char name[256];
    stream->GetInfo(stream, IOINFO_NAME, name);
    stream->GetInfo(stream, IOINFO_ISSTORAGE, nullptr);
    return true;
}

bool Walk(IOObject *storage, const std::vector<std::string> &names, const uint8_t *data, size_t size,
          size_t depth) {
    uint8_t classId[16];
    storage->GetInfo(storage, IOINFO_CLASSID, classId);
    for (const std::string &name : names) {
        for (uint32_t type : {uint32_t(IOOPEN_STREAM), uint32_t(IOOPEN_STORAGE)}) {
            IOSubObjectSpec spec{};
            spec.parent = storage;
            std::strncpy(spec.name, name.c_str(), sizeof spec.name - 1);
            IOObject *child = nullptr;
            if (storage->Open(&child, type, &spec, 0) != 0 || child == nullptr) continue;
            bool sound = true;
            if (type == IOOPEN_STREAM) sound = Exercise(child, data, size);
            else if (depth < kMaxDepth) sound = Walk(child, names, data, size, depth + 1);
            child->Close(child);
            if (!sound) return false;
        }
    }
    return true;
}

}  // namespace

bool FuzzCompound(const uint8_t *data, size_t size) {
    IOMemorySpec spec{data, uint32_t(size), "fuzz.doc"};
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, 0) != 0) return true;
    if (io->GetInfo(io, IOINFO_ISSTORAGE, nullptr) == 0) {
        std::vector<std::string> names(std::begin(kKnownNames), std::end(kKnownNames));
        for (std::string &name : DerivedNames(data, size)) names.push_back(std::move(name));
        if (!Walk(io, names, data, size, 0)) {
            io->Close(io);
            return false;
        }
    }
    uint16_t id = 0;
    FIIdHandle(io, &id);
    io->Close(io);
    return true;
}
