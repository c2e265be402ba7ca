// A compound file read in place from its byte source: the header, the
// sector allocation tables reached through the header's DIFAT and the DIFAT
// chain, the mini stream with its own table, and the directory.
//
// Nothing is read ahead: a table sector is read when a link in it is
// needed, a directory entry when a lookup reaches it. Every number taken
// from the file is checked against what the file can hold before it is
// used, so a damaged file ends a chain or fails a lookup instead of
// reaching outside the file or going round in circles.
//
// Streams and storages opened from the file share it; its caches are
// guarded, so objects over the same file may be used from several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "host/compound/chain.h"
#include "host/compound/entry.h"
#include "host/compound/header.h"
#include "host/compound/layout.h"
#include "host/source.h"

namespace fihost::cfb {

class CompoundFile {
public:
    // The compound file held by source, or null when its header or root
    // entry is unusable.
    static std::shared_ptr<CompoundFile> Open(const std::shared_ptr<ByteSource> &source);

    CompoundFile(std::shared_ptr<ByteSource> source, const Header &header);
    CompoundFile(const CompoundFile &) = delete;
    CompoundFile &operator=(const CompoundFile &) = delete;

    const Entry &Root() const { return root_; }
    uint32_t SectorSize() const { return header_.sectorSize; }
    uint32_t SectorCount() const { return sectorCount_; }
    uint32_t MiniSectorCount() const { return miniSectorCount_; }
    uint64_t SectorOffset(uint32_t sector) const { return (uint64_t(sector) + 1) * header_.sectorSize; }

    // The child of the storage entry parent called name (code units), of
    // the given type; false when there is none or the directory is damaged
    // on the way to it.
    bool FindChild(const Entry &parent, const uint16_t *name, size_t length, uint8_t type, Entry *out);

    // The link after sector (or mini sector) place; false when it cannot be read.
    bool NextSector(uint32_t place, uint32_t *next);
    bool NextMiniSector(uint32_t place, uint32_t *next);
    // Where mini sector place lies in the file; false when the mini stream does not reach it.
    bool MiniSectorOffset(uint32_t place, uint64_t *offset);

    // Reads the file's own bytes; a short count at the end of the file.
    IOERR ReadAt(uint64_t pos, void *buffer, uint32_t size, uint32_t *got) {
        return source_->ReadAt(pos, buffer, size, got);
    }

private:
    using IndexSector = std::vector<uint32_t>;

    bool ReadEntry(uint32_t id, Entry *out);
    const IndexSector *ReadIndexSector(uint32_t sector);
    bool FatSectorOf(uint32_t fatIndex, uint32_t *sector);
    bool NextSectorLocked(uint32_t place, uint32_t *next);
    uint32_t LinksPerSector() const { return header_.sectorSize / sizeof(uint32_t); }

    std::shared_ptr<ByteSource> source_;
    Header header_;
    uint32_t sectorCount_ = 0;
    uint64_t entryCount_ = 0;  // the most directory entries the file can hold
    uint32_t miniSectorCount_ = 0;
    Entry root_;

    std::mutex mutex_;  // guards everything below
    std::unordered_map<uint32_t, IndexSector> indexSectors_;
    Chain difatChain_;
    Chain directoryChain_;
    Chain miniFatChain_;
    Chain miniStreamChain_;
};

}  // namespace fihost::cfb
