// Builds ZIP archives in memory for tests: chosen members in a chosen
// order, stored or marked as deflated (their bytes are kept as given: no
// reader under test inflates anything), an archive comment, bytes before
// the archive, and the zip64 form of the end records and entries. After
// Build the writer tells where each structure landed, so that a test can
// damage exactly the field it means to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fitest {

struct ZipMember {
    std::string name;
    std::string data;
    uint16_t method = 0;  // 0 stored, 8 deflated
    uint16_t flags = 0;
};

class ZipWriter {
public:
    ZipWriter &Add(const std::string &name, const std::string &data = "", uint16_t method = 0);
    ZipWriter &Add(const ZipMember &member);
    ZipWriter &Comment(const std::string &comment) { comment_ = comment; return *this; }
    // Bytes before the archive; with countPrefix the archive's offsets
    // include them (as `zip -A` leaves a self-extractor), without they do not.
    ZipWriter &Prefix(const std::string &bytes, bool countPrefix) {
        prefix_ = bytes;
        countPrefix_ = countPrefix;
        return *this;
    }
    // Zip64 end record and locator, with the classic record's fields marked;
    // with entryMarkers the entries' sizes and offsets move to zip64 extra fields.
    ZipWriter &Zip64(bool entryMarkers = false) {
        zip64_ = true;
        entryMarkers_ = entryMarkers;
        return *this;
    }

    std::vector<uint8_t> Build();

    size_t EndRecordAt() const { return endRecordAt_; }
    size_t DirectoryAt() const { return directoryAt_; }
    size_t DirectorySize() const { return directorySize_; }
    size_t EntryAt(size_t i) const { return entryAt_.at(i); }
    size_t LocalAt(size_t i) const { return localAt_.at(i); }
    size_t Zip64RecordAt() const { return zip64RecordAt_; }
    size_t LocatorAt() const { return locatorAt_; }

private:
    std::vector<ZipMember> members_;
    std::string comment_, prefix_;
    bool countPrefix_ = false, zip64_ = false, entryMarkers_ = false;
    size_t endRecordAt_ = 0, directoryAt_ = 0, directorySize_ = 0, zip64RecordAt_ = 0, locatorAt_ = 0;
    std::vector<size_t> entryAt_, localAt_;
};

// Little-endian stores into a built archive.
void PutLe16(std::vector<uint8_t> &bytes, size_t at, uint16_t value);
void PutLe32(std::vector<uint8_t> &bytes, size_t at, uint32_t value);
void PutLe64(std::vector<uint8_t> &bytes, size_t at, uint64_t value);

}  // namespace fitest
