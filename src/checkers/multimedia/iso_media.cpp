// An ISO base media file (MP4 and its relatives: M4A, M4V, 3GPP, QuickTime,
// HEIF/HEIC, AVIF, Canon's CR3 raw images), told apart by the brands of its first box. That box is
// 'ftyp': a big-endian 32-bit size counting the whole box, the type, a major
// brand, a minor version, then compatible brands to the end of the box.
//
// The major brand says what the writer made. A major brand of the HEIF
// structure only (mif1, miaf, msf1) says "some image" or "some image
// sequence"; the compatible brands then say whether it is coded with HEVC
// (HEIC) or AV1 (AVIF). A major brand not known here lets the first known
// compatible brand decide; a well-formed box with no known brand at all is
// still an ISO base media file.
#include <array>
#include <cstring>

#include "checkers/extended.h"
#include "checkers/media_fields.h"
#include "io/read_at.h"
#include "formats/registry.h"

namespace {

using FourCC = std::array<uint8_t, 4>;

constexpr uint32_t kBoxHeaderSize = 8;               // size, type
constexpr uint32_t kMinFtypSize = kBoxHeaderSize + 8;  // major brand, minor version
// Real boxes list a handful of brands; one of more than a thousand is not a
// file type box but data that happens to say 'ftyp'.
constexpr uint32_t kMaxFtypSize = 4096;
constexpr uint32_t kBrandSize = 4;
constexpr bool kBigEndian = true;  // box fields

enum class Kind : uint8_t {
    Unknown,
    Mp4,
    M4a,
    M4v,
    QuickTime,
    ThreeGpp,
    ThreeGpp2,
    HeifImage,      // HEIF structure, coding not said
    HeifSequence,
    HevcImage,      // HEIF with HEVC: HEIC
    HevcSequence,
    Av1Image,       // HEIF with AV1: AVIF
    Av1Sequence,
    CanonRaw,       // lists 'isom' too, but is a still image
};

struct BrandKind {
    char brand[kBrandSize + 1];
    Kind kind;
};

constexpr BrandKind kBrands[] = {
    {"isom", Kind::Mp4}, {"iso2", Kind::Mp4}, {"iso3", Kind::Mp4}, {"iso4", Kind::Mp4},
    {"iso5", Kind::Mp4}, {"iso6", Kind::Mp4}, {"iso7", Kind::Mp4}, {"iso8", Kind::Mp4},
    {"iso9", Kind::Mp4}, {"mp41", Kind::Mp4}, {"mp42", Kind::Mp4}, {"mp71", Kind::Mp4},
    {"avc1", Kind::Mp4}, {"dash", Kind::Mp4}, {"msdh", Kind::Mp4}, {"msix", Kind::Mp4},
    {"cmfc", Kind::Mp4}, {"mmp4", Kind::Mp4}, {"MSNV", Kind::Mp4}, {"F4V ", Kind::Mp4},
    {"XAVC", Kind::Mp4},
    {"M4A ", Kind::M4a}, {"M4B ", Kind::M4a}, {"M4P ", Kind::M4a}, {"F4A ", Kind::M4a},
    {"F4B ", Kind::M4a}, {"aax ", Kind::M4a},
    {"M4V ", Kind::M4v}, {"M4VH", Kind::M4v}, {"M4VP", Kind::M4v},
    {"qt  ", Kind::QuickTime},
    {"mif1", Kind::HeifImage}, {"mif2", Kind::HeifImage}, {"miaf", Kind::HeifImage},
    {"msf1", Kind::HeifSequence},
    {"heic", Kind::HevcImage}, {"heix", Kind::HevcImage}, {"heim", Kind::HevcImage},
    {"heis", Kind::HevcImage},
    {"hevc", Kind::HevcSequence}, {"hevx", Kind::HevcSequence}, {"hevm", Kind::HevcSequence},
    {"hevs", Kind::HevcSequence},
    {"avif", Kind::Av1Image}, {"avis", Kind::Av1Sequence},
    {"crx ", Kind::CanonRaw},
};

// 3GPP brands are a family: '3gp' or another 3GPP prefix, then a release digit.
constexpr char kThreeGppPrefixes[][4] = {"3gp", "3ge", "3gg", "3gr", "3gs", "3gt", "3gh", "3gm"};
constexpr char kThreeGpp2Prefix[] = "3g2";

bool SamePrefix(const FourCC &code, const char *text, size_t n) { return std::memcmp(code.data(), text, n) == 0; }

Kind ClassifyBrand(const FourCC &brand) {
    for (const BrandKind &known : kBrands)
        if (SamePrefix(brand, known.brand, kBrandSize)) return known.kind;
    constexpr size_t kPrefixLength = 3;
    for (const char *prefix : kThreeGppPrefixes)
        if (SamePrefix(brand, prefix, kPrefixLength)) return Kind::ThreeGpp;
    if (SamePrefix(brand, kThreeGpp2Prefix, kPrefixLength)) return Kind::ThreeGpp2;
    return Kind::Unknown;
}

// What the brands of one box say, gathered as they are read.
struct Brands {
    Kind major = Kind::Unknown;
    Kind firstKnownCompatible = Kind::Unknown;
    bool hevcImage = false, hevcSequence = false, av1Image = false, av1Sequence = false;

    void NoteCompatible(Kind kind) {
        if (firstKnownCompatible == Kind::Unknown) firstKnownCompatible = kind;
        hevcImage = hevcImage || kind == Kind::HevcImage;
        hevcSequence = hevcSequence || kind == Kind::HevcSequence;
        av1Image = av1Image || kind == Kind::Av1Image;
        av1Sequence = av1Sequence || kind == Kind::Av1Sequence;
    }

    // A HEIF structural brand names its coding through the compatible brands.
    Kind Decided() const {
        Kind kind = major != Kind::Unknown ? major : firstKnownCompatible;
        if (kind == Kind::HeifImage) {
            if (hevcImage) return Kind::HevcImage;
            if (av1Image) return Kind::Av1Image;
        }
        if (kind == Kind::HeifSequence) {
            if (hevcSequence) return Kind::HevcSequence;
            if (av1Sequence) return Kind::Av1Sequence;
        }
        return kind;
    }
};

uint16_t IdOf(Kind kind) {
    switch (kind) {
        case Kind::Mp4: return fiformat::kMP4Video;
        case Kind::M4a: return fiformat::kM4AAudio;
        case Kind::M4v: return fiformat::kM4VVideo;
        case Kind::QuickTime: return fiformat::kQuickTimeMovie;
        case Kind::ThreeGpp: return fiformat::kThreeGPPMedia;
        case Kind::ThreeGpp2: return fiformat::kThreeGPP2Media;
        case Kind::HeifImage: return fiformat::kHEIFImage;
        case Kind::HeifSequence: return fiformat::kHEIFImageSequence;
        case Kind::HevcImage: return fiformat::kHEICImage;
        case Kind::HevcSequence: return fiformat::kHEICImageSequence;
        case Kind::Av1Image: return fiformat::kAVIFImage;
        case Kind::Av1Sequence: return fiformat::kAVIFImageSequence;
        case Kind::CanonRaw: return fiformat::kCanonCR3RawImage;
        case Kind::Unknown: break;
    }
    return fiformat::kISOBaseMedia;
}

bool ReadCode(FIReader *r, FourCC &code) { return FIReadBytes(r, code); }

// The box size when the file begins with a well-formed 'ftyp' box header; 0 otherwise.
uint32_t FtypBoxSize(FIReader *r) {
    FourCC size{}, type{};
    if (FIReaderSeek(r, 0, IOSEEK_SET) != 0 || !ReadCode(r, size) || !ReadCode(r, type)) return 0;
    if (std::memcmp(type.data(), "ftyp", kBrandSize) != 0) return 0;
    uint32_t boxSize = FILoad32(size, 0, kBigEndian);
    // Brands fill the box in whole codes; a size of 1 (a 64-bit size follows) or 0 (to the end) is not used here.
    if (boxSize < kMinFtypSize || boxSize > kMaxFtypSize || boxSize % kBrandSize != 0) return 0;
    return boxSize;
}

}  // namespace

uint16_t FICheckIsoMedia(FIReader *reader) {
    uint32_t boxSize = FtypBoxSize(reader);
    if (boxSize == 0) return 0;
    FourCC code{};
    if (!ReadCode(reader, code) || !FIPrintableCode(code)) return 0;
    Brands brands;
    brands.major = ClassifyBrand(code);
    if (!ReadCode(reader, code)) return 0;  // minor version: any value
    // The compatible brands, to the end of the box (at most kMaxFtypSize / 4 of them).
    for (uint32_t at = kMinFtypSize; at < boxSize; at += kBrandSize) {
        if (!ReadCode(reader, code)) return 0;
        // Some writers leave unused entries zero; they say nothing.
        if (FIPrintableCode(code)) brands.NoteCompatible(ClassifyBrand(code));
    }
    return IdOf(brands.Decided());
}
