/*
 * Lays out a compound file in memory from a list of entries. AddStream and AddStorage only record
 * nodes; Build links them into directory trees, assigns sector numbers to every structure, and
 * then writes the bytes. Sizes and positions must all be settled before writing, because the
 * header, FAT and directory refer to sectors by number. The sector lists that Build fills are what
 * the offset methods look up, so those answers hold for the last Build only.
 */
#include "support/cfb_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fitest {
namespace {

constexpr uint32_t kFreeSector = 0xFFFFFFFFu;
constexpr uint32_t kFatMarker = 0xFFFFFFFDu;
constexpr uint32_t kDifatMarker = 0xFFFFFFFCu;
constexpr uint32_t kEntrySize = 128;
constexpr uint32_t kMiniSectorSize = 64;
// A stream of 4095 bytes goes to the mini stream, one of 4096 to sectors of its own.
constexpr uint64_t kMiniCutoff = 4096;
// The number of FAT sectors the header can list; further ones are listed in DIFAT sectors.
constexpr size_t kHeaderDifat = 109;
constexpr uint8_t kStorage = 1, kStream = 2, kRootType = 5;

void Put16(std::vector<uint8_t> &b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Rounds up: 513 bytes in 512-byte units take 2, and 0 bytes take 0.
uint32_t Units(uint64_t size, uint32_t unit) { return uint32_t((size + unit - 1) / unit); }

// Folds ASCII and Latin-1 letters only. 0xF7 is the division sign, not a letter, and 0xFF has its
// capital outside Latin-1, so both stay as they are.
char16_t Upper(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return char16_t(c - 0x20);
    return c;
}

// Directory order of siblings: the shorter name first whatever its letters, so "Z" comes before
// "AA"; equal lengths compare by upper-cased code units. A reader that searches the tree by name
// depends on this order.
bool NameBefore(const std::u16string &a, const std::u16string &b) {
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return Upper(a[i]) < Upper(b[i]);
    return false;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw std::invalid_argument("not a hex digit");
}

}  // namespace

// Expects the full braced form, since digits are read at fixed positions past the brace and
// dashes. The first three fields are stored little-endian and the rest in text order, so
// "{00020906-..." begins 06 09 02 00.
ClassId ClassIdFrom(const char *reg) {
    auto hex = [&](size_t pos, size_t digits) {
        uint32_t v = 0;
        for (size_t i = 0; i < digits; ++i) v = v * 16 + uint32_t(Hex(reg[pos + i]));
        return v;
    };
    ClassId id{};
    uint32_t d1 = hex(1, 8);
    for (int i = 0; i < 4; ++i) id[size_t(i)] = uint8_t(d1 >> (8 * i));
    uint32_t d2 = hex(10, 4), d3 = hex(15, 4);
    id[4] = uint8_t(d2); id[5] = uint8_t(d2 >> 8);
    id[6] = uint8_t(d3); id[7] = uint8_t(d3 >> 8);
    id[8] = uint8_t(hex(20, 2)); id[9] = uint8_t(hex(22, 2));
    for (size_t i = 0; i < 6; ++i) id[10 + i] = uint8_t(hex(25 + 2 * i, 2));
    return id;
}

// The root is pushed first so that its index is kRoot. Version 4 gets 4096-byte sectors, any other
// number 512.
CfbWriter::CfbWriter(int majorVersion) : version_(majorVersion), sectorSize_(majorVersion == 4 ? 4096 : 512) {
    Node root;
    root.name = u"Root Entry";
    root.type = kRootType;
    entries_.push_back(root);
}

// The returned ID is the index in entries_ and also the entry's directory slot, so entries must
// not be reordered or removed. The parent must already exist and be the root or a storage, since
// Build links no children below a stream.
int CfbWriter::AddStream(const std::u16string &name, std::vector<uint8_t> data, int parent) {
    Node n;
    n.name = name;
    n.type = kStream;
    n.parent = parent;
    n.data = std::move(data);
    entries_.push_back(std::move(n));
    int id = int(entries_.size() - 1);
    entries_[size_t(parent)].children.push_back(id);
    return id;
}

int CfbWriter::AddStorage(const std::u16string &name, int parent, const ClassId &classId) {
    Node n;
    n.name = name;
    n.type = kStorage;
    n.parent = parent;
    n.classId = classId;
    entries_.push_back(std::move(n));
    int id = int(entries_.size() - 1);
    entries_[size_t(parent)].children.push_back(id);
    return id;
}

// Works on the half-open range [lo, hi) of sorted IDs and returns the ID at its middle. With 5 IDs
// the third becomes the top, the second its left child and the fifth its right child; an empty
// range gives kNoStream.
uint32_t CfbWriter::TreeOf(std::vector<int> ids, size_t lo, size_t hi) {
    if (lo >= hi) return kNoStream;
    size_t mid = lo + (hi - lo) / 2;
    Node &n = entries_[size_t(ids[mid])];
    n.left = TreeOf(ids, lo, mid);
    n.right = TreeOf(ids, mid + 1, hi);
    return uint32_t(ids[mid]);
}

uint32_t CfbWriter::LinkSiblings(std::vector<int> ids) {
    std::sort(ids.begin(), ids.end(),
              [&](int a, int b) { return NameBefore(entries_[size_t(a)].name, entries_[size_t(b)].name); });
    if (tree_ == Tree::kBalanced) return TreeOf(ids, 0, ids.size());
    // Only right links are set here; the left ones keep the kNoStream that Build gave them.
    for (size_t i = 0; i + 1 < ids.size(); ++i) entries_[size_t(ids[i])].right = uint32_t(ids[i + 1]);
    return ids.empty() ? kNoStream : uint32_t(ids[0]);
}

// Links a run of consecutive sectors: first 5 and count 3 give 5 -> 6, 6 -> 7, and 7 the end mark.
// A count of 0 writes nothing.
void CfbWriter::PlaceChain(std::vector<uint32_t> &fat, uint32_t first, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) fat[first + i] = i + 1 < count ? first + i + 1 : kEndOfChain;
}

std::vector<uint8_t> CfbWriter::Build() {
    const uint32_t perSector = sectorSize_ / 4;
    // Clears links from an earlier Build, so entries can be added or the tree shape changed
    // between builds.
    for (Node &n : entries_) n.left = n.right = n.child = kNoStream;
    for (Node &n : entries_)
        if (n.type != kStream) n.child = LinkSiblings(n.children);

    // Sectors, in file order: long streams, the mini stream, the mini FAT,
    // the directory, the FAT, the DIFAT.
    uint32_t next = 0;
    std::vector<uint8_t> miniStream;
    std::vector<uint32_t> miniFat;
    for (size_t i = 1; i < entries_.size(); ++i) {
        Node &n = entries_[i];
        if (n.type != kStream) continue;
        n.size = n.data.size();
        if (n.size == 0) {
            n.start = kEndOfChain;
        } else if (n.size < kMiniCutoff) {
            // The mini stream is padded to whole mini sectors after each stream, so its size gives
            // the next free one. A first stream of 100 bytes starts at 0, takes 2 mini sectors,
            // pads to 128 bytes and adds the links 1 and end of chain.
            uint32_t first = uint32_t(miniStream.size() / kMiniSectorSize), count = Units(n.size, kMiniSectorSize);
            n.start = first;
            miniStream.insert(miniStream.end(), n.data.begin(), n.data.end());
            miniStream.resize(size_t(first + count) * kMiniSectorSize);
            for (uint32_t k = 0; k < count; ++k) miniFat.push_back(k + 1 < count ? first + k + 1 : kEndOfChain);
        } else {
            n.start = next;
            next += Units(n.size, sectorSize_);
        }
    }
    const uint32_t miniStreamSectors = Units(miniStream.size(), sectorSize_);
    const uint32_t miniStreamFirst = next;
    next += miniStreamSectors;
    const uint32_t miniFatCount = Units(miniFat.size() * 4, sectorSize_);
    miniFatSectors_.clear();
    for (uint32_t i = 0; i < miniFatCount; ++i) miniFatSectors_.push_back(next++);
    const uint32_t dirCount = Units(uint64_t(entries_.size()) * kEntrySize, sectorSize_);
    directorySectors_.clear();
    for (uint32_t i = 0; i < dirCount; ++i) directorySectors_.push_back(next++);
    // The FAT must also describe its own sectors and the DIFAT's, so its size is found by growing
    // until everything fits. With 128 links per sector, 127 other sectors need one FAT sector (127
    // + 1 = 128), but 128 need two.
    uint32_t fatCount = 1, difatCount = 0;
    for (;;) {
        // One slot of each DIFAT sector is kept for the link to the next, hence perSector - 1.
        difatCount = fatCount > kHeaderDifat ? Units(fatCount - kHeaderDifat, perSector - 1) : 0;
        if (uint64_t(fatCount) * perSector >= uint64_t(next) + fatCount + difatCount) break;
        ++fatCount;
    }
    fatSectors_.clear();
    difatSectors_.clear();
    for (uint32_t i = 0; i < fatCount; ++i) fatSectors_.push_back(next++);
    for (uint32_t i = 0; i < difatCount; ++i) difatSectors_.push_back(next++);
    const uint32_t total = next;

    std::vector<uint32_t> fat(size_t(fatCount) * perSector, kFreeSector);
    for (size_t i = 1; i < entries_.size(); ++i) {
        const Node &n = entries_[i];
        if (n.type == kStream && n.size >= kMiniCutoff) PlaceChain(fat, n.start, Units(n.size, sectorSize_));
    }
    PlaceChain(fat, miniStreamFirst, miniStreamSectors);
    if (miniFatCount > 0) PlaceChain(fat, miniFatSectors_[0], miniFatCount);
    PlaceChain(fat, directorySectors_[0], dirCount);
    // FAT and DIFAT sectors carry markers instead of links, as they are found through the header
    // and the DIFAT rather than by a chain.
    for (uint32_t s : fatSectors_) fat[s] = kFatMarker;
    for (uint32_t s : difatSectors_) fat[s] = kDifatMarker;
    Node &root = entries_[kRoot];
    // The root entry's start and size describe the mini stream, which is stored in ordinary
    // sectors.
    root.start = miniStreamSectors > 0 ? miniStreamFirst : kEndOfChain;
    root.size = miniStream.size();

    // The extra sector is the header's; SectorOffset adds the same one, so sector 0 starts right
    // after it.
    std::vector<uint8_t> out(size_t(total + 1) * sectorSize_, 0);
    // Header.
    static const uint8_t kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(out.data(), kSig, sizeof kSig);
    Put16(out, 0x18, 0x3E);
    Put16(out, 0x1A, uint16_t(version_));
    Put16(out, 0x1C, 0xFFFE);
    // Sector sizes are stored as powers of two: 12 for 4096, 9 for 512, and below it 6 for the
    // 64-byte mini sectors.
    Put16(out, 0x1E, version_ == 4 ? 12 : 9);
    Put16(out, 0x20, 6);
    // The format requires this directory sector count to be zero in version 3.
    Put32(out, 0x28, version_ == 4 ? dirCount : 0);
    Put32(out, 0x2C, fatCount);
    Put32(out, 0x30, directorySectors_[0]);
    Put32(out, 0x38, uint32_t(kMiniCutoff));
    Put32(out, 0x3C, miniFatCount > 0 ? miniFatSectors_[0] : kEndOfChain);
    Put32(out, 0x40, miniFatCount);
    Put32(out, 0x44, difatCount > 0 ? difatSectors_[0] : kEndOfChain);
    Put32(out, 0x48, difatCount);
    for (size_t i = 0; i < kHeaderDifat; ++i) Put32(out, 0x4C + 4 * i, i < fatCount ? fatSectors_[i] : kFreeSector);
    // DIFAT sectors: the FAT sectors after the header's 109, then the next DIFAT sector.
    for (uint32_t d = 0; d < difatCount; ++d) {
        size_t base = SectorOffset(difatSectors_[d]);
        for (uint32_t k = 0; k + 1 < perSector; ++k) {
            // Each DIFAT sector continues where the last stopped: with 512-byte sectors the first
            // starts at FAT sector 109, the second at 109 + 127 = 236.
            size_t fatIndex = kHeaderDifat + size_t(d) * (perSector - 1) + k;
            Put32(out, base + 4 * k, fatIndex < fatCount ? fatSectors_[fatIndex] : kFreeSector);
        }
        Put32(out, base + 4 * (perSector - 1), d + 1 < difatCount ? difatSectors_[d + 1] : kEndOfChain);
    }
    for (uint32_t f = 0; f < fatCount; ++f)
        for (uint32_t k = 0; k < perSector; ++k) Put32(out, SectorOffset(fatSectors_[f]) + 4 * k, fat[f * perSector + k]);
    // Mini FAT and mini stream.
    for (size_t m = 0; m < miniFatCount * perSector; ++m)
        Put32(out, MiniFatEntryOffset(uint32_t(m)), m < miniFat.size() ? miniFat[m] : kFreeSector);
    for (size_t i = 0; i < miniStream.size(); ++i) out[SectorOffset(miniStreamFirst + uint32_t(i / sectorSize_)) + i % sectorSize_] = miniStream[i];
    // Long streams.
    for (size_t i = 1; i < entries_.size(); ++i) {
        const Node &n = entries_[i];
        // One copy is enough because a stream's sectors are consecutive; the tail of its last
        // sector stays zero.
        if (n.type == kStream && n.size >= kMiniCutoff) std::memcpy(&out[SectorOffset(n.start)], n.data.data(), n.data.size());
    }
    // Directory; entries past the last are left empty with no links.
    for (size_t slot = 0; slot < size_t(dirCount) * (sectorSize_ / kEntrySize); ++slot) {
        size_t base = EntryOffset(int(slot));
        if (slot >= entries_.size()) {
            Put32(out, base + 0x44, kNoStream);
            Put32(out, base + 0x48, kNoStream);
            Put32(out, base + 0x4C, kNoStream);
            continue;
        }
        const Node &n = entries_[slot];
        // Names are cut at 31 units, leaving the zeroed 32nd as terminator.
        for (size_t c = 0; c < n.name.size() && c < 31; ++c) Put16(out, base + 2 * c, uint16_t(n.name[c]));
        // Length in bytes, terminator included: "Root Entry" has 10 units and gives 22.
        Put16(out, base + 0x40, uint16_t(2 * (std::min<size_t>(n.name.size(), 31) + 1)));
        out[base + 0x42] = n.type;
        out[base + 0x43] = 1;  // black
        Put32(out, base + 0x44, n.left);
        Put32(out, base + 0x48, n.right);
        Put32(out, base + 0x4C, n.child);
        std::memcpy(&out[base + 0x50], n.classId.data(), n.classId.size());
        Put32(out, base + 0x74, n.start);
        Put32(out, base + 0x78, uint32_t(n.size));
        Put32(out, base + 0x7C, uint32_t(n.size >> 32));
    }
    return out;
}

// With 512-byte sectors there are 4 entries in each, so ID 5 is the second entry of the second
// directory sector. Before Build the sector list is empty and at() throws.
size_t CfbWriter::EntryOffset(int id) const {
    const uint32_t perSector = sectorSize_ / kEntrySize;
    return SectorOffset(directorySectors_.at(size_t(id) / perSector)) + (size_t(id) % perSector) * kEntrySize;
}

// With 512-byte sectors, the link of sector 130 is in the second FAT sector, at entry 2, byte 8.
size_t CfbWriter::FatEntryOffset(uint32_t sector) const {
    const uint32_t perSector = sectorSize_ / 4;
    return SectorOffset(fatSectors_.at(sector / perSector)) + (sector % perSector) * 4;
}

// Takes a mini sector number, such as FirstSector gives for a short stream, and throws if the mini
// FAT has no sector for it.
size_t CfbWriter::MiniFatEntryOffset(uint32_t miniSector) const {
    const uint32_t perSector = sectorSize_ / 4;
    return SectorOffset(miniFatSectors_.at(miniSector / perSector)) + (miniSector % perSector) * 4;
}

}  // namespace fitest
