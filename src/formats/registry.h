// The registry: what each format is. One line per format ID, in the .def
// files beside this header, says its symbol, display name, media type, usual
// file-name extensions, family and catalogue; the signature table, the
// checkers, the host's names and media types, the format list and the tests
// all take their facts from here.
//
// Header-only and constexpr, so that the library and the bundled host (which
// must not depend on each other) both read the same data, and so that the
// table's compile-time checks can ask it.
//
// The classic catalogue (classic.def) is fixed. The extended catalogue lives
// in 6000..6999, one .def file per family; an ID once given is never
// renumbered or reused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fiformat {

enum class Catalogue : uint8_t { Classic, Extended };

// What kind of thing a format holds, for grouping in reports.
enum class Family : uint8_t {
    Document,
    Database,
    Spreadsheet,
    Presentation,
    Graphic,
    Multimedia,
    Archive,
    Executable,
    Font,
    Text,
    Data,
    Unknown,
};

struct Format {
    uint16_t id;
    const char *symbol;
    const char *name;
    const char *mediaType;
    const char *extensions;  // lower case, space-separated, no dots; may be empty
    Family family;
    Catalogue catalogue;
};

// Every ID by its symbol: fiformat::kGifImage and so on.
enum FormatId : uint16_t {
#define FI_FORMAT(id, symbol, name, media, extensions, family) k##symbol = id,
#include "classic.def"
#include "extended_binaries.def"
#include "extended_media.def"
#include "extended_containers.def"
#include "extended_text.def"
#undef FI_FORMAT
};

inline constexpr Format kFormats[] = {
#define FI_FORMAT(id, symbol, name, media, extensions, family) \
    {id, #symbol, name, media, extensions, Family::family, Catalogue::Classic},
#include "classic.def"
#undef FI_FORMAT
#define FI_FORMAT(id, symbol, name, media, extensions, family) \
    {id, #symbol, name, media, extensions, Family::family, Catalogue::Extended},
#include "extended_binaries.def"
#include "extended_media.def"
#include "extended_containers.def"
#include "extended_text.def"
#undef FI_FORMAT
};

inline constexpr size_t kFormatCount = sizeof kFormats / sizeof kFormats[0];
inline constexpr size_t kClassicCount = 316;
inline constexpr uint16_t kFirstExtendedId = 6000;
inline constexpr uint16_t kLastExtendedId = 6999;
// Longest display name that fits a caller's 64-byte buffer with its NUL.
inline constexpr size_t kMaxNameLength = 63;

// ---------------------------------------------------------------------------
// Look-ups

// Where the format with this ID stands in kFormats; kFormatCount if nowhere.
// Compile-time checks ask by index rather than by pointer, so that they stay
// constant expressions when the sanitizers instrument pointer comparisons.
constexpr size_t IndexOf(uint16_t id) {
    size_t lo = 0, hi = kFormatCount;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (kFormats[mid].id < id) lo = mid + 1;
        else hi = mid;
    }
    return lo < kFormatCount && kFormats[lo].id == id ? lo : kFormatCount;
}

constexpr bool Exists(uint16_t id) { return IndexOf(id) != kFormatCount; }

// The format with this ID, or nullptr.
constexpr const Format *Find(uint16_t id) {
    size_t at = IndexOf(id);
    return at != kFormatCount ? &kFormats[at] : nullptr;
}

constexpr bool IsClassic(uint16_t id) {
    size_t at = IndexOf(id);
    return at != kFormatCount && kFormats[at].catalogue == Catalogue::Classic;
}

// Whether `extension` (any case, without the dot) is one of the format's
// usual extensions.
constexpr bool HasUsualExtension(const Format &format, std::string_view extension) {
    std::string_view list = format.extensions;
    while (!list.empty()) {
        size_t space = list.find(' ');
        std::string_view one = list.substr(0, space);
        if (one.size() == extension.size()) {
            bool same = true;
            for (size_t i = 0; i < one.size() && same; ++i) {
                char c = extension[i];
                if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
                same = c == one[i];
            }
            if (same) return true;
        }
        if (space == std::string_view::npos) break;
        list.remove_prefix(space + 1);
    }
    return false;
}

constexpr const char *FamilyName(Family family) {
    switch (family) {
        case Family::Document: return "documents";
        case Family::Database: return "databases";
        case Family::Spreadsheet: return "spreadsheets";
        case Family::Presentation: return "presentations";
        case Family::Graphic: return "graphics";
        case Family::Multimedia: return "audio and video";
        case Family::Archive: return "archives";
        case Family::Executable: return "executables";
        case Family::Font: return "fonts";
        case Family::Text: return "text";
        case Family::Data: return "data";
        case Family::Unknown: return "unknown";
    }
    return "unknown";
}

// ---------------------------------------------------------------------------
// Invariants

namespace detail {

constexpr size_t Length(const char *s) {
    size_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
}

constexpr bool SameText(const char *a, const char *b) {
    size_t i = 0;
    while (a[i] != '\0' && a[i] == b[i]) ++i;
    return a[i] == b[i];
}

constexpr bool PrintableAscii(const char *s) {
    for (size_t i = 0; s[i] != '\0'; ++i)
        if (s[i] < 0x20 || s[i] > 0x7E) return false;
    return true;
}

constexpr bool SortedAndUnique() {
    for (size_t i = 1; i < kFormatCount; ++i)
        if (kFormats[i - 1].id >= kFormats[i].id) return false;
    return true;
}

constexpr size_t CountOf(Catalogue catalogue) {
    size_t n = 0;
    for (const Format &f : kFormats) n += f.catalogue == catalogue ? 1 : 0;
    return n;
}

constexpr bool ExtendedIdsInTheirRange() {
    for (const Format &f : kFormats)
        if (f.catalogue == Catalogue::Extended && (f.id < kFirstExtendedId || f.id > kLastExtendedId))
            return false;
    return true;
}

constexpr bool NamesWellFormed() {
    for (const Format &f : kFormats) {
        size_t len = Length(f.name);
        if (len == 0 || len > kMaxNameLength || !PrintableAscii(f.name)) return false;
    }
    return true;
}

constexpr bool NamesDistinct() {
    for (size_t i = 0; i < kFormatCount; ++i)
        for (size_t j = i + 1; j < kFormatCount; ++j)
            if (SameText(kFormats[i].name, kFormats[j].name)) return false;
    return true;
}

// type "/" subtype, lower case, no blanks: the form of RFC 6838.
constexpr bool MediaTypeWellFormed(const char *type) {
    size_t slashes = 0, before = 0, after = 0;
    for (size_t i = 0; type[i] != '\0'; ++i) {
        char c = type[i];
        if (c == '/') { ++slashes; continue; }
        bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
        if (!allowed) return false;
        (slashes == 0 ? before : after) += 1;
    }
    return slashes == 1 && before > 0 && after > 0;
}

constexpr bool MediaTypesWellFormed() {
    for (const Format &f : kFormats)
        if (!MediaTypeWellFormed(f.mediaType)) return false;
    return true;
}

constexpr bool ExtensionsWellFormed() {
    for (const Format &f : kFormats) {
        const char *e = f.extensions;
        for (size_t i = 0; e[i] != '\0'; ++i) {
            char c = e[i];
            bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
            if (!allowed || (c == ' ' && (i == 0 || e[i + 1] == '\0' || e[i + 1] == ' '))) return false;
        }
    }
    return true;
}

}  // namespace detail

static_assert(detail::SortedAndUnique(), "formats are sorted by ID, each once");
static_assert(detail::CountOf(Catalogue::Classic) == kClassicCount, "the classic catalogue holds 316 IDs");
static_assert(detail::ExtendedIdsInTheirRange(), "extended IDs lie in 6000..6999");
static_assert(detail::NamesWellFormed(), "names are printable ASCII, 1 to 63 characters");
static_assert(detail::NamesDistinct(), "no two IDs share a name");
static_assert(detail::MediaTypesWellFormed(), "media types are type/subtype in lower case");
static_assert(detail::ExtensionsWellFormed(), "extensions are lower-case words separated by single spaces");

}  // namespace fiformat
