// A ZIP archive (classic 1802, or 1803 behind a stub) looked into through
// its central directory, to name the package format it carries. Entry
// order does not matter: every name is noted, and the mimetype member is
// found through the directory wherever it stands. At most
// fizip::kZipReadBudget bytes are read from the file.
#include <algorithm>
#include <array>

#include "checkers/archives/inflate.h"
#include "checkers/archives/zip_directory.h"
#include "checkers/archives/zip_members.h"
#include "checkers/extended.h"

namespace {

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

constexpr uint16_t kMethodStored = 0, kMethodDeflated = 8;

// A directory entry kept past the walk, with its own copy of the name.
struct KeptEntry {
    fizip::ZipEntry entry;
    std::array<char, fizip::kMaxNameLength> name{};
    bool kept = false;

    void Keep(const fizip::ZipEntry &from) {
        entry = from;
        std::copy(from.name.begin(), from.name.end(), name.begin());
        entry.name = std::string_view(name.data(), from.name.size());
        kept = true;
    }
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The names' OOXML answer made exact by the start of the content-type
// list: stored, or deflated and inflated into a buffer of its own.
FIRefinement ByContentTypes(fizip::ZipDirectory &directory, const KeptEntry &list, FIRefinement byNames) {
    uint16_t method = list.entry.method;
    if (!list.kept || (method != kMethodStored && method != kMethodDeflated)) return byNames;
    std::array<uint8_t, fizip::kMaxRawMemberRead> raw{};
    int length = directory.ReadMemberStart(list.entry, raw);
    if (length <= 0) return byNames;
    std::array<uint8_t, fizip::kMaxContentTypesText> text{};
    std::span<const uint8_t> content = std::span(raw).first(size_t(length));
    if (method == kMethodDeflated) {
        fizip::Inflated inflated = fizip::Inflate(content, text);
        content = std::span(text).first(inflated.length);
    }
    FIRefinement exact = fizip::OoxmlByContentTypes(
        std::string_view(reinterpret_cast<const char *>(content.data()), content.size()), byNames);
    return exact.id != 0 ? exact : byNames;
}

}  // namespace

FIRefinement FIRefineZipPackage(FIReader *reader) {
    if (reader == nullptr || reader->io == nullptr) return {};
    HostBytes bytes(reader->io);
    fizip::ZipDirectory directory(bytes);
    if (directory.Open() != fizip::ZipStatus::kOk) return {};
    fizip::PackageMembers members;
    KeptEntry contentTypes;
    fizip::ZipEntry entry;
    while (directory.Next(&entry)) {
        if (entry.name == fizip::kMimetypeMember) {
            // The mimetype alone decides; the other names are not needed.
            FIRefinement named = ByMimetypeMember(directory, entry);
            if (named.id != 0) return named;
            continue;
        }
        members.Note(entry.name);
        if (!contentTypes.kept && SameIgnoringCase(entry.name, fizip::kContentTypesMember)) contentTypes.Keep(entry);
    }
    FIRefinement byNames = fizip::PackageByMembers(members);
    if (byNames.rule < fizip::kRuleOoxmlWord || byNames.rule > fizip::kRuleOoxmlSlidesMacros) return byNames;
    return ByContentTypes(directory, contentTypes, byNames);
}

const char *FIZipRuleName(uint16_t rule) { return fizip::ZipRuleName(rule); }
