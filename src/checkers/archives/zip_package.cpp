// A ZIP archive (classic 1802, or 1803 behind a stub) looked into through
// its central directory, to name the package format it carries. Entry
// order does not matter: every name is noted, and the mimetype member is
// found through the directory wherever it stands. At most
// fizip::kZipReadBudget bytes are read from the file.
#include <algorithm>
#include <array>

#include "checkers/archives/zip_directory.h"
#include "checkers/archives/zip_members.h"
#include "checkers/extended.h"

namespace {

constexpr uint32_t kMaxHostOffset = 0x7FFFFFFFu;  // the host's Seek takes a signed 32-bit offset
constexpr uint16_t kMaxRawRead = 0xFFFF;

// The file under identification, through its host object. Reads of the
// file's head come from the identification's head cache.
class HostBytes final : public fizip::ZipBytes {
public:
    explicit HostBytes(IOObject *io) : io_(io) {
        uint32_t end = 0;
        if (FIRawSeek(io, 0, IOSEEK_END) == 0 && io->Tell(io, &end) == 0) size_ = end;
    }
    uint64_t Size() const override { return size_; }

    size_t ReadAt(uint64_t pos, std::span<uint8_t> out) override {
        if (pos > kMaxHostOffset || FIRawSeek(io_, int32_t(pos), IOSEEK_SET) != 0) return 0;
        size_t done = 0;
        while (done < out.size()) {
            uint16_t want = uint16_t(std::min<size_t>(out.size() - done, kMaxRawRead)), got = 0;
            if (FIRawRead(io_, out.data() + done, want, &got) != 0 || got == 0 || got > want) break;
            done += got;
        }
        return done;
    }

private:
    IOObject *io_;
    uint64_t size_ = 0;
};

// The mimetype member's content, when it is stored and short enough to read.
FIRefinement ByMimetypeMember(fizip::ZipDirectory &directory, fizip::ZipEntry entry) {
    std::array<uint8_t, fizip::kMaxMemberRead> content{};
    entry.name = fizip::kMimetypeMember;  // the name the local header must repeat
    int length = directory.ReadStoredMember(entry, content);
    if (length <= 0) return {};
    return fizip::PackageByMimetype(std::string_view(reinterpret_cast<const char *>(content.data()), size_t(length)));
}

}  // namespace

FIRefinement FIRefineZipPackage(FIReader *reader) {
    if (reader == nullptr || reader->io == nullptr) return {};
    HostBytes bytes(reader->io);
    fizip::ZipDirectory directory(bytes);
    if (directory.Open() != fizip::ZipStatus::kOk) return {};
    fizip::PackageMembers members;
    fizip::ZipEntry entry;
    while (directory.Next(&entry)) {
        if (entry.name == fizip::kMimetypeMember) {
            // The mimetype alone decides; the other names are not needed.
            FIRefinement named = ByMimetypeMember(directory, entry);
            if (named.id != 0) return named;
            continue;
        }
        members.Note(entry.name);
    }
    return fizip::PackageByMembers(members);
}

const char *FIZipRuleName(uint16_t rule) { return fizip::ZipRuleName(rule); }
