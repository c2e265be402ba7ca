// Drives the ZIP central-directory reader over arbitrary bytes: finds the
// end record, walks every entry it will give, reads (and inflates) each
// member it can, then names the package through FIRefineZipPackage on a
// memory object; and inflates the bytes as they are.
// Every request the reader makes is checked against the budget, and every
// entry it returns against the bounds it promises.
#include <cstddef>
#include <cstdint>
#include <string>

#include "checkers/archives/inflate.h"
#include "checkers/archives/zip_directory.h"
#include "checkers/archives/zip_members.h"
#include "checkers/extended.h"
#include "fi/fi_host.h"
#include "fuzz/targets.h"

namespace {

constexpr uint16_t kFirstContainerId = 6600, kLastContainerId = 6699;
constexpr uint16_t kFirstZipRule = 600, kLastZipRule = 649;

// Bytes in memory that add up what is asked of them.
class CountedBytes final : public fizip::ZipBytes {
public:
    CountedBytes(const uint8_t *data, size_t size) : inner_({data, size}) {}
    uint64_t Size() const override { return inner_.Size(); }
    size_t ReadAt(uint64_t pos, std::span<uint8_t> out) override {
        asked += out.size();
        size_t got = inner_.ReadAt(pos, out);
        if (got > out.size()) overread = true;
        return got;
    }
    uint64_t asked = 0;
    bool overread = false;

private:
    fizip::SpanBytes inner_;
};

bool InflatesWithinItsBuffer(std::span<const uint8_t> in) {
    uint8_t out[fizip::kMaxContentTypesText];
    return fizip::Inflate(in, out).length <= sizeof out;
}

bool EntryKeepsItsBounds(const fizip::ZipEntry &entry, uint64_t size) {
    if (entry.name.size() > fizip::kMaxNameLength) return false;
    if (!entry.name.empty() && entry.name.size() != entry.nameLength) return false;
    return !entry.placeKnown || entry.localHeaderAt <= size;
}

bool WalkDirectory(const uint8_t *data, size_t size) {
    CountedBytes bytes(data, size);
    fizip::ZipDirectory directory(bytes);
    if (directory.Open() == fizip::ZipStatus::kOk) {
        const fizip::EndRecord &end = directory.End();
        if (end.recordAt > size || end.directorySize > end.recordAt ||
            end.directoryAt > end.recordAt - end.directorySize) {
            return false;
        }
        fizip::ZipEntry entry;
        while (directory.Next(&entry)) {
            if (!EntryKeepsItsBounds(entry, size)) return false;
            std::string name(entry.name);  // the member read may not keep the window's name
            entry.name = name;
            uint8_t content[fizip::kMaxMemberRead];
            int length = directory.ReadStoredMember(entry, content);
            if (length > int(fizip::kMaxMemberRead)) return false;
            uint8_t raw[fizip::kMaxRawMemberRead];
            int rawLength = directory.ReadMemberStart(entry, raw);
            if (rawLength > int(fizip::kMaxRawMemberRead)) return false;
            if (rawLength > 0 && !InflatesWithinItsBuffer({raw, size_t(rawLength)})) return false;
        }
        if (directory.EntriesRead() > fizip::kMaxEntries) return false;
    }
    return !bytes.overread && bytes.asked <= fizip::kZipReadBudget && directory.BytesRead() <= fizip::kZipReadBudget;
}

bool RefinementInItsRanges(const uint8_t *data, size_t size) {
    IOMemorySpec spec{data, uint32_t(size), "fuzz.zip"};
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, 0) != 0) return true;
    FIReader *reader = FIReaderCreate(io);
    FIRefinement got = reader != nullptr ? FIRefineZipPackage(reader) : FIRefinement{};
    FIReaderFree(reader);
    io->Close(io);
    if (got.id == 0) return got.rule == 0;
    return got.id >= kFirstContainerId && got.id <= kLastContainerId && got.rule >= kFirstZipRule &&
           got.rule <= kLastZipRule && got.charset == 0;
}

}  // namespace

bool FuzzZipDirectory(const uint8_t *data, size_t size) {
    // The bytes themselves as a compressed stream, too.
    return WalkDirectory(data, size) && RefinementInItsRanges(data, size) &&
           InflatesWithinItsBuffer({data, size});
}
