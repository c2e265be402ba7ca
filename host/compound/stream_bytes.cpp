/*
 * Maps positions in a stream to places in the compound file and copies from there. The constructor
 * chooses mini or full sectors once, and unit size, chain and link function follow from that
 * choice; ReadAt then goes unit by unit, asking UnitOffset where each one lies.
 */
#include "host/compound/stream_bytes.h"

#include <algorithm>

namespace fihost::cfb {
StreamBytes::StreamBytes(std::shared_ptr<CompoundFile> file, const Entry &entry)
    : file_(std::move(file)),
      mini_(entry.size < kMiniStreamCutoff),
      size_(entry.size),
      unitSize_(mini_ ? kMiniSectorSize : file_->SectorSize()),
      chain_(entry.startSector, mini_ ? file_->MiniSectorCount() : file_->SectorCount(), UnitsFor(size_, unitSize_)) {
    // The lambdas hold a bare pointer, which stays good because file_ in the same object keeps the
    // file alive.
    CompoundFile *f = file_.get();
    if (mini_) {
        next_ = [f](uint32_t place, uint32_t *link) { return f->NextMiniSector(place, link); };
    } else {
        next_ = [f](uint32_t place, uint32_t *link) { return f->NextSector(place, link); };
    }
}

bool StreamBytes::UnitOffset(uint32_t index, uint64_t *offset) {
    uint32_t place = 0;
    if (!chain_.At(index, next_, &place)) return false;
    if (mini_) return file_->MiniSectorOffset(place, offset);
    *offset = file_->SectorOffset(place);
    return true;
}

void StreamBytes::ReadAt(uint64_t pos, void *buffer, uint32_t size, uint32_t *got) {
    auto *out = static_cast<uint8_t *>(buffer);
    uint32_t done = 0;
    while (done < size && pos < size_) {
        // With 512-byte sectors, pos 4090 of a 5000-byte stream is unit 7, offset 506: this round
        // takes at most 6 bytes and the next starts unit 8.
        const uint64_t index = pos / unitSize_;
        uint64_t unitStart = 0;
        if (index >= UINT32_MAX || !UnitOffset(uint32_t(index), &unitStart)) break;
        const uint32_t within = uint32_t(pos % unitSize_);
        const uint32_t want = uint32_t(std::min<uint64_t>({unitSize_ - within, size - done, size_ - pos}));
        uint32_t n = 0;
        if (file_->ReadAt(unitStart + within, out + done, want, &n) != 0) break;
        done += n;
        pos += n;
        if (n < want) break;
    }
    *got = done;
}

}  // namespace fihost::cfb
