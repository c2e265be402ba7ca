#include "host/compound/compound_file.h"

#include <algorithm>
#include <cstring>

#include "host/compound/names.h"

namespace fihost::cfb {
namespace {

// A lookup that goes deeper than this among the siblings of one storage is
// in a tree no writer makes; the tree is taken as damaged.
constexpr uint32_t kMaxTreeDepth = 1024;
// Table sectors kept at once; the oldest are dropped together past this.
constexpr size_t kMaxCachedIndexSectors = 128;

// How many sectors a file of fileSize bytes has after its header sector,
// the last one counted even when the file ends inside it.
uint32_t CountSectors(uint64_t fileSize, uint32_t sectorSize) {
    if (fileSize <= sectorSize) return 0;
    uint64_t n = (fileSize - sectorSize + sectorSize - 1) / sectorSize;
    return uint32_t(std::min<uint64_t>(n, uint64_t(kMaxRegularSector) + 1));
}

bool ReadExactly(ByteSource &source, uint64_t pos, void *buffer, uint32_t size) {
    uint32_t got = 0;
    return source.ReadAt(pos, buffer, size, &got) == 0 && got == size;
}

// Every file is asked whether it is a storage and almost none is: the
// signature alone is read first, and the header only behind it.
bool StartsWithSignature(ByteSource &source) {
    uint8_t first[sizeof kSignature];
    return ReadExactly(source, kHdrSignature, first, sizeof first) &&
           std::memcmp(first, kSignature, sizeof kSignature) == 0;
}

}  // namespace

std::shared_ptr<CompoundFile> CompoundFile::Open(const std::shared_ptr<ByteSource> &source) {
    if (!StartsWithSignature(*source)) return nullptr;
    uint8_t bytes[kHeaderSize];
    Header header;
    if (!ReadExactly(*source, 0, bytes, kHeaderSize) || !ParseHeader(bytes, &header)) return nullptr;
    auto file = std::make_shared<CompoundFile>(source, header);
    if (file->root_.type != kTypeRoot) return nullptr;
    return file;
}

CompoundFile::CompoundFile(std::shared_ptr<ByteSource> source, const Header &header)
    : source_(std::move(source)),
      header_(header),
      sectorCount_(CountSectors(source_->Size(), header.sectorSize)),
      entryCount_(uint64_t(sectorCount_) * (header.sectorSize / kEntrySize)),
      difatChain_(header.firstDifatSector, sectorCount_, sectorCount_),
      directoryChain_(header.firstDirectorySector, sectorCount_, sectorCount_),
      miniFatChain_(header.firstMiniFatSector, sectorCount_, sectorCount_),
      miniStreamChain_(kEndOfChain, 0, 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ReadEntry(kRootEntryId, &root_)) {
        root_.type = kTypeEmpty;
        return;
    }
    miniSectorCount_ = UnitsFor(root_.size, kMiniSectorSize);
    miniStreamChain_ = Chain(root_.startSector, sectorCount_, UnitsFor(root_.size, header_.sectorSize));
}

bool CompoundFile::ReadEntry(uint32_t id, Entry *out) {
    if (id > kMaxRegularSector || id >= entryCount_) return false;
    const uint32_t perSector = header_.sectorSize / kEntrySize;
    uint32_t sector = 0;
    NextLink next = [this](uint32_t place, uint32_t *link) { return NextSectorLocked(place, link); };
    if (!directoryChain_.At(id / perSector, next, &sector)) return false;
    uint8_t bytes[kEntrySize];
    if (!ReadExactly(*source_, SectorOffset(sector) + uint64_t(id % perSector) * kEntrySize, bytes, kEntrySize))
        return false;
    ParseEntry(bytes, id, header_.majorVersion, out);
    return true;
}

const CompoundFile::IndexSector *CompoundFile::ReadIndexSector(uint32_t sector) {
    if (sector >= sectorCount_) return nullptr;
    auto found = indexSectors_.find(sector);
    if (found != indexSectors_.end()) return &found->second;
    std::vector<uint8_t> bytes(header_.sectorSize);
    if (!ReadExactly(*source_, SectorOffset(sector), bytes.data(), header_.sectorSize)) return nullptr;
    if (indexSectors_.size() >= kMaxCachedIndexSectors) indexSectors_.clear();
    IndexSector &links = indexSectors_[sector];
    links.resize(LinksPerSector());
    for (uint32_t i = 0; i < links.size(); ++i) links[i] = Le32(&bytes[4 * size_t(i)]);
    return &links;
}

// The k-th sector of the allocation table: the header lists the first 109,
// each DIFAT sector the next (links per sector - 1), its last link naming
// the DIFAT sector after it.
bool CompoundFile::FatSectorOf(uint32_t fatIndex, uint32_t *sector) {
    if (fatIndex < kHeaderDifatEntries) {
        *sector = header_.difat[fatIndex];
        return *sector < sectorCount_;
    }
    const uint32_t perDifatSector = LinksPerSector() - 1;
    const uint32_t rest = fatIndex - kHeaderDifatEntries;
    NextLink next = [this](uint32_t place, uint32_t *link) {
        const IndexSector *links = ReadIndexSector(place);
        if (links == nullptr) return false;
        *link = links->back();
        return true;
    };
    uint32_t difatSector = 0;
    if (!difatChain_.At(rest / perDifatSector, next, &difatSector)) return false;
    const IndexSector *links = ReadIndexSector(difatSector);
    if (links == nullptr) return false;
    *sector = (*links)[rest % perDifatSector];
    return *sector < sectorCount_;
}

bool CompoundFile::NextSectorLocked(uint32_t place, uint32_t *next) {
    if (place >= sectorCount_) return false;
    uint32_t fatSector = 0;
    if (!FatSectorOf(place / LinksPerSector(), &fatSector)) return false;
    const IndexSector *links = ReadIndexSector(fatSector);
    if (links == nullptr) return false;
    *next = (*links)[place % LinksPerSector()];
    return true;
}

bool CompoundFile::NextSector(uint32_t place, uint32_t *next) {
    std::lock_guard<std::mutex> lock(mutex_);
    return NextSectorLocked(place, next);
}

bool CompoundFile::NextMiniSector(uint32_t place, uint32_t *next) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (place >= miniSectorCount_) return false;
    NextLink follow = [this](uint32_t at, uint32_t *link) { return NextSectorLocked(at, link); };
    uint32_t tableSector = 0;
    if (!miniFatChain_.At(place / LinksPerSector(), follow, &tableSector)) return false;
    const IndexSector *links = ReadIndexSector(tableSector);
    if (links == nullptr) return false;
    *next = (*links)[place % LinksPerSector()];
    return true;
}

bool CompoundFile::MiniSectorOffset(uint32_t place, uint64_t *offset) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (place >= miniSectorCount_) return false;
    const uint64_t inMiniStream = uint64_t(place) * kMiniSectorSize;
    NextLink follow = [this](uint32_t at, uint32_t *link) { return NextSectorLocked(at, link); };
    uint32_t sector = 0;
    if (!miniStreamChain_.At(uint32_t(inMiniStream / header_.sectorSize), follow, &sector)) return false;
    *offset = SectorOffset(sector) + inMiniStream % header_.sectorSize;
    return true;
}

// A binary search down the siblings' tree, in the container's name order.
// Each entry is visited at most once, so a tree whose links lead back up
// ends the search rather than repeating it.
bool CompoundFile::FindChild(const Entry &parent, const uint16_t *name, size_t length, uint8_t type, Entry *out) {
    if (parent.type != kTypeRoot && parent.type != kTypeStorage) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint32_t> visited;
    uint32_t id = parent.child;
    for (uint32_t depth = 0; id != kNoStream && depth < kMaxTreeDepth; ++depth) {
        if (std::find(visited.begin(), visited.end(), id) != visited.end()) return false;
        visited.push_back(id);
        Entry entry;
        if (!ReadEntry(id, &entry) || !entry.nameValid || entry.type == kTypeEmpty) return false;
        int order = CompareNames(name, length, entry.name, entry.nameLength);
        if (order == 0) {
            if (entry.type != type) return false;
            *out = entry;
            return true;
        }
        id = order < 0 ? entry.left : entry.right;
    }
    return false;
}

}  // namespace fihost::cfb
