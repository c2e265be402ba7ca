/*
 * Lays out a ZIP archive front to back in one buffer: prefix, local headers with their data,
 * central directory, optional zip64 record and locator, then the end record and comment. Build
 * notes where each structure starts as it goes, because later structures point back to earlier
 * ones. Those notes are positions in the finished buffer, prefix included, and so fit the PutLe
 * functions directly; only offsets written into the archive have base taken off.
 */
#include "support/zip_writer.h"

namespace fitest {
namespace {

// A field filled with ones tells a ZIP reader to take the real value from the zip64 structures.
constexpr uint32_t kMarker32 = 0xFFFFFFFF;
constexpr uint16_t kMarker16 = 0xFFFF;

void Le16(std::vector<uint8_t> &out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// The low half goes first, so 0x04034B50 comes out as 50 4B 03 04, the bytes "PK" 3 4.
void Le32(std::vector<uint8_t> &out, uint32_t v) {
    Le16(out, uint16_t(v));
    Le16(out, uint16_t(v >> 16));
}
void Le64(std::vector<uint8_t> &out, uint64_t v) {
    Le32(out, uint32_t(v));
    Le32(out, uint32_t(v >> 32));
}
void Text(std::vector<uint8_t> &out, const std::string &s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

// Overwrites in place and never grows the archive; at() throws when a position lies past the end.
void PutLe16(std::vector<uint8_t> &b, size_t at, uint16_t v) {
    b.at(at) = uint8_t(v);
    b.at(at + 1) = uint8_t(v >> 8);
}
void PutLe32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    PutLe16(b, at, uint16_t(v));
    PutLe16(b, at + 2, uint16_t(v >> 16));
}
void PutLe64(std::vector<uint8_t> &b, size_t at, uint64_t v) {
    PutLe32(b, at, uint32_t(v));
    PutLe32(b, at + 4, uint32_t(v >> 32));
}

ZipWriter &ZipWriter::Add(const std::string &name, const std::string &data, uint16_t method) {
    return Add(ZipMember{name, data, method, 0});
}

ZipWriter &ZipWriter::Add(const ZipMember &member) {
    members_.push_back(member);
    return *this;
}

std::vector<uint8_t> ZipWriter::Build() {
    std::vector<uint8_t> out;
    Text(out, prefix_);
    size_t base = countPrefix_ ? 0 : prefix_.size();  // subtracted from every offset written
    // Members stay in the writer, so a second Build must drop the positions of the first or
    // EntryAt and LocalAt would give stale ones.
    entryAt_.clear();
    localAt_.clear();
    for (const ZipMember &m : members_) {
        localAt_.push_back(out.size());
        Le32(out, 0x04034B50);
        Le16(out, 20);
        Le16(out, m.flags);
        Le16(out, m.method);
        Le32(out, 0);  // time and date
        Le32(out, 0);  // CRC, not checked by the readers under test
        // Compressed and original size are equal whatever the method says, since the data is
        // written as given.
        Le32(out, uint32_t(m.data.size()));
        Le32(out, uint32_t(m.data.size()));
        Le16(out, uint16_t(m.name.size()));
        Le16(out, 0);
        Text(out, m.name);
        Text(out, m.data);
    }
    directoryAt_ = out.size();
    for (size_t i = 0; i < members_.size(); ++i) {
        const ZipMember &m = members_[i];
        entryAt_.push_back(out.size());
        bool marked = entryMarkers_;
        Le32(out, 0x02014B50);
        Le16(out, 0x031E);
        Le16(out, 20);
        Le16(out, m.flags);
        Le16(out, m.method);
        Le32(out, 0);
        Le32(out, 0);
        Le32(out, marked ? kMarker32 : uint32_t(m.data.size()));
        Le32(out, marked ? kMarker32 : uint32_t(m.data.size()));
        Le16(out, uint16_t(m.name.size()));
        // The extra field is a 2-byte tag and a 2-byte length, then three 8-byte values: 28 bytes
        // in all.
        Le16(out, marked ? 4 + 24 : 0);
        Le16(out, 0);  // comment
        Le16(out, 0);  // disk
        Le16(out, 0);  // internal attributes
        Le32(out, 0);  // external attributes
        // With an uncounted prefix of 100 bytes the first member lands at 100 and 0 is written;
        // with a counted prefix, 100 is written.
        Le32(out, marked ? kMarker32 : uint32_t(localAt_[i] - base));
        Text(out, m.name);
        if (marked) {
            Le16(out, 0x0001);
            Le16(out, 24);
            Le64(out, m.data.size());
            Le64(out, m.data.size());
            Le64(out, localAt_[i] - base);
        }
    }
    directorySize_ = out.size() - directoryAt_;
    if (zip64_) {
        zip64RecordAt_ = out.size();
        Le32(out, 0x06064B50);
        // The record's length leaves out its signature and this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        // It must change with the fields below.
        Le64(out, 44);
        Le16(out, 0x031E);
        Le16(out, 45);
        Le32(out, 0);
        Le32(out, 0);
        Le64(out, members_.size());
        Le64(out, members_.size());
        Le64(out, directorySize_);
        Le64(out, directoryAt_ - base);
        locatorAt_ = out.size();
        Le32(out, 0x07064B50);
        Le32(out, 0);
        // The locator leads a reader from the end of the archive back to the zip64 record, so it
        // follows the same base rule as the other offsets.
        Le64(out, zip64RecordAt_ - base);
        Le32(out, 1);
    }
    endRecordAt_ = out.size();
    Le32(out, 0x06054B50);
    Le16(out, 0);
    Le16(out, 0);
    // With zip64 on, both counts, the size and the offset are marked together, and the true values
    // stand only in the zip64 record.
    Le16(out, zip64_ ? kMarker16 : uint16_t(members_.size()));
    Le16(out, zip64_ ? kMarker16 : uint16_t(members_.size()));
    Le32(out, zip64_ ? kMarker32 : uint32_t(directorySize_));
    Le32(out, zip64_ ? kMarker32 : uint32_t(directoryAt_ - base));
    Le16(out, uint16_t(comment_.size()));
    Text(out, comment_);
    return out;
}

}  // namespace fitest
