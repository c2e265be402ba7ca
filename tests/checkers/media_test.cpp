// The extended media checkers, called on a reader over bytes in memory:
// ISO base media brands, Matroska/WebM DocType, Ogg first packets, MPEG
// audio behind ID3v2 tags or from its first frames, DICOM and ICC headers.
// One table of built cases, then the real files of the media corpus, each of
// which exactly one checker must claim, also from wherever the reader stands,
// and whose every prefix no checker may misname; then those files through
// the driver in both modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "checkers/extended.h"
#include "formats/registry.h"
#include "support/counting_object.h"
#include "support/identify.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Checker = uint16_t (*)(FIReader *);

// The most that one checker may fetch from the object for one answer, whatever the size of the
// file. The row with a tag of 200 KiB, 204800 bytes, can keep to it only if the checker seeks past
// the tag instead of reading it.
constexpr uint64_t kReadBudget = 64 * 1024;

// Each checker with the IDs it may answer.
struct Named {
    // Used in failure messages only; the tests find a checker by its function pointer.
    const char *name;
    Checker check;
    // Leaves out 0, the refusal, which MayAnswer accepts from each checker.
    std::vector<uint16_t> answers;
};
// The lists of "id3" and "mpeg" overlap in MP3, MP2 and AAC, so an ID does not tell which of the
// two gave it; what separates them is whether a tag comes first. A checker used in BuiltCases must
// be entered here too, or EachCheckerAnswersOnlyItsOwnIds stops at its first row.
const std::vector<Named> kCheckers = {
    {"iso", FICheckIsoMedia,
     {fiformat::kISOBaseMedia, fiformat::kMP4Video, fiformat::kM4AAudio, fiformat::kM4VVideo,
      fiformat::kThreeGPPMedia, fiformat::kThreeGPP2Media, fiformat::kHEIFImage, fiformat::kHEIFImageSequence,
      fiformat::kHEICImage, fiformat::kHEICImageSequence, fiformat::kAVIFImage, fiformat::kAVIFImageSequence,
      fiformat::kCanonCR3RawImage, fiformat::kQuickTimeMovie}},
    {"matroska", FICheckMatroska, {fiformat::kMatroskaVideo, fiformat::kWebMVideo}},
    {"ogg", FICheckOgg,
     {fiformat::kOggMedia, fiformat::kOggVorbisAudio, fiformat::kOggOpusAudio, fiformat::kOggFLACAudio,
      fiformat::kOggSpeexAudio, fiformat::kOggTheoraVideo}},
    {"id3", FICheckId3Audio, {fiformat::kMP3Audio, fiformat::kMP2Audio, fiformat::kAACAudio, fiformat::kFlacAudio}},
    {"mpeg", FICheckMpegFrames, {fiformat::kMP3Audio, fiformat::kMP2Audio, fiformat::kAACAudio}},
    {"dicom", FICheckDicom, {fiformat::kDICOMImage}},
    {"icc", FICheckIccProfile, {fiformat::kICCProfile}},
};

// Checks that an answer belongs to the checker, not that it is right for the bytes. The test with
// changed bytes can ask for no more, since a changed byte may turn one format of a family into
// another.
bool MayAnswer(const Named &n, uint16_t id) {
    return id == 0 || std::find(n.answers.begin(), n.answers.end(), id) != n.answers.end();
}

// Runs a checker on a fresh reader over bytes; the reader stands at skip first.
uint16_t RunChecker(Checker check, const Bytes &bytes, uint64_t *bytesRead = nullptr, uint32_t skip = 0) {
    // Declared before the reader that uses its io, so it is still there when the reader is freed
    // and when the count is taken.
    fitest::CountingObject object(bytes);
    FIReader *reader = FIReaderCreate(&object.io);
    // Moves the reader by real reads, as an earlier checker would have done. A checker that counts
    // on standing at the start then sees the wrong bytes.
    for (uint32_t i = 0; i < skip; ++i) FIGetByte(reader);
    uint16_t id = check(reader);
    FIReaderFree(reader);
    // The count is the object's own, so it also includes what the reader fetched for the skip.
    if (bytesRead != nullptr) *bytesRead = object.bytesRead;
    return id;
}

// --- building bytes ---------------------------------------------------------------

Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }
// Taking an initializer_list lets a row mix the helpers below with bare byte lists, as in
// Cat({Text("fLaC"), {0x00, 0x00, 0x00, 0x22}}).
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// The parentheses matter: Bytes{n, 0} would be a list of two bytes, not n zeros.
Bytes Zeros(size_t n) { return Bytes(n, 0); }
// Highest byte first, as the size fields of ftyp boxes and ICC profiles are stored: 420 becomes 00
// 00 01 A4.
Bytes BE32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
// n must not exceed the size of b, since resize would then append zeros instead of cutting.
// Truncated(Ftyp("isom", {"iso2", "mp41"}), 22), for example, cuts a 24-byte box two bytes before
// its end, inside the last brand.
Bytes Truncated(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

// An 'ftyp' box with these brands (minor version 0), then a small 'free' box.
Bytes Ftyp(const std::string &major, const std::vector<std::string> &compatible, uint32_t sizeField = 0) {
    // Each brand has to be four characters long, blanks included ("qt  ", "M4A "), or the entries
    // after it would no longer lie on four-byte steps.
    Bytes body = Text(major);
    body.resize(body.size() + 4, 0);
    for (const std::string &c : compatible) {
        Bytes code = Text(c);
        body.insert(body.end(), code.begin(), code.end());
    }
    // Eight bytes of size and type, then the body: "isom" with one compatible brand gives 8 + 4 +
    // 4 + 4 = 20. A sizeField other than 0 replaces only the number and leaves the body alone, so
    // the row with 22 claims two bytes more than the brands fill.
    uint32_t size = sizeField != 0 ? sizeField : uint32_t(8 + body.size());
    return Cat({BE32(size), Text("ftyp"), body, BE32(8), Text("free")});
}

// An EBML element with a one-byte size (data shorter than 127 bytes).
Bytes Element(Bytes id, const Bytes &data) {
    // The top bit marks a size of one byte and the other seven hold the value, so "webm" gets
    // 0x84. 127 bytes of data would give 0xFF, which means "size unknown" and has a row of its
    // own. Longer sizes are written out by hand in the rows: 0x40 0x08 is 8 in two bytes, 0x44
    // 0x01 is 1025.
    id.push_back(uint8_t(0x80 | data.size()));
    id.insert(id.end(), data.begin(), data.end());
    return id;
}
// The zeros keep the data from ending with the header, so a refusal in these rows comes from the
// header itself. The children together must also stay below 127 bytes, because Element writes
// their size too.
Bytes EbmlHeader(const Bytes &children) { return Cat({Element({0x1A, 0x45, 0xDF, 0xA3}, children), Zeros(16)}); }
// The children that ffmpeg writes, with this DocType.
Bytes HeaderChildren(const std::string &docType) {
    // DocType comes fifth, behind four children of four bytes each, so the checker has to step
    // over elements to find it. With the five bytes that open the header its text starts at 5 + 16
    // + 3 = 24, which is where the row "file ends inside the DocType" cuts.
    return Cat({Element({0x42, 0x86}, {1}), Element({0x42, 0xF7}, {1}), Element({0x42, 0xF2}, {4}),
                Element({0x42, 0xF3}, {8}), Element({0x42, 0x82}, Text(docType)), Element({0x42, 0x87}, {4}),
                Element({0x42, 0x85}, {2})});
}

// The flag of a page that opens a stream. Bit 0 marks a page that continues a packet; the row that
// sets both bits expects plain kOggMedia although the packet is Vorbis.
constexpr uint8_t kOggFirstPage = 0x02;
// One Ogg page with these flags holding these packets, each shorter than 255 bytes.
Bytes OggPage(uint8_t flags, const std::vector<Bytes> &packets) {
    // The packet count lands at offset 26 and the lacing values start at 27, so cutting a page of
    // two packets at 28 leaves just one of its two. The checksum stays zero: the expected answers
    // hold only for a checker that does not verify it.
    Bytes page = Cat({Text("OggS"), {0, flags}, Zeros(8), BE32(0x1234), Zeros(8), {uint8_t(packets.size())}});
    // One lacing value below 255 ends a packet, which is why each packet has to be shorter than
    // that. All the values come before the first packet's bytes, hence the two loops.
    for (const Bytes &p : packets) page.push_back(uint8_t(p.size()));
    for (const Bytes &p : packets) page.insert(page.end(), p.begin(), p.end());
    return page;
}
// Fills the packet up to 30 bytes: kVorbis is followed by 23 zeros. The opening must not be longer
// than 30, since the subtraction is unsigned and would wrap round.
Bytes Packet(const std::string &opening) { return Cat({Text(opening), Zeros(30 - opening.size())}); }
// The lengths are given so that the NUL ending kSkeleton stays part of the string. The literal of
// kFlac is split because F is a hex digit and would join the \x7F escape.
const std::string kVorbis("\x01vorbis", 7), kSkeleton("fishead\0", 8), kFlac("\x7F" "FLAC", 5);

// An ID3v2 tag of this version and flags whose body is size zero bytes (and a footer when asked).
Bytes Id3(uint8_t version, uint8_t flags, uint32_t size, bool footer = false) {
    // The size is stored in four groups of seven bits, the top bit of each byte clear: 2000 is 15
    // * 128 + 80 and becomes 00 00 0F 50. It counts the body only, neither the ten bytes of header
    // nor the footer, so the audio after a tag of size 40 starts at offset 50.
    Bytes tag = Cat({Text("ID3"), {version, 0, flags},
                     {uint8_t(size >> 21 & 0x7F), uint8_t(size >> 14 & 0x7F), uint8_t(size >> 7 & 0x7F), uint8_t(size & 0x7F)},
                     Zeros(size)});
    // Apart from the flag on purpose, so that a row can set 0x10 and add no footer. A checker that
    // trusts the flag then looks ten bytes too far, into the filler of the first frame.
    if (footer) tag = Cat({tag, Text("3DI"), {version, 0, flags}, Zeros(4)});
    return tag;
}
// Frame bodies are not zero, so that zero padding is never found inside one.
constexpr uint8_t kFrameFill = 0x55;
// count frames of this four-byte header, each length bytes long.
Bytes Frames(std::initializer_list<uint8_t> header, uint32_t length, int count) {
    // Frames follow each other without a gap. A length that differs from what the header says
    // therefore puts the next header where the checker does not look, which is how the row of
    // padded headers at 104 bytes must fail.
    Bytes out;
    for (int i = 0; i < count; ++i) {
        Bytes frame(header);
        // The length includes the four header bytes: a frame of 104 has 100 bytes of filler.
        frame.resize(length, kFrameFill);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}
// MPEG-1 layer III, 32 kbit/s, 44.1 kHz, mono: 144 * 32000 / 44100 = 104 bytes.
const std::initializer_list<uint8_t> kMp3{0xFF, 0xFB, 0x10, 0xC4};
// The length that the header kMp3 works out to. Rows use it for damaged headers as well, so that
// the changed header byte is the only thing wrong with them.
constexpr uint32_t kMp3Length = 104;
// The same with the padding bit: one byte more.
const std::initializer_list<uint8_t> kMp3Padded{0xFF, 0xFB, 0x12, 0xC4};
// MPEG-1 layer II, 32 kbit/s, 48 kHz: 96 bytes.
const std::initializer_list<uint8_t> kMp2{0xFF, 0xFD, 0x14, 0xC4};
// MPEG-2 layer III, 8 kbit/s, 22.05 kHz: 72 * 8000 / 22050 = 26 bytes.
const std::initializer_list<uint8_t> kMpeg2Layer3{0xFF, 0xF3, 0x10, 0xC4};
// MPEG-2.5 layer III, 8 kbit/s, 11.025 kHz: 72 * 8000 / 11025 = 52 bytes.
const std::initializer_list<uint8_t> kMpeg25Layer3{0xFF, 0xE3, 0x10, 0xC4};
// MPEG-1 layer I: not named.
const std::initializer_list<uint8_t> kLayer1{0xFF, 0xFF, 0x10, 0xC4};
// ADTS frames of AAC LC, 44.1 kHz, stereo, of the given length.
Bytes Adts(uint32_t length, int count) {
    // The 13 bits of the length, header included, are spread over three bytes: the top two bits,
    // the middle eight, the last three. A length of 100 gives 0x80, 0x0C and 0x9F, the last being
    // 4 << 5 with 0x1F below it.
    Bytes frame{0xFF, 0xF1, 0x50, uint8_t(0x80 | (length >> 11 & 3)), uint8_t(length >> 3), uint8_t((length & 7) << 5 | 0x1F), 0xFC};
    // With length 6 this cuts the seven-byte header itself. The frames then really lie six bytes
    // apart, as their headers say, so only a check of the length against the header size can
    // refuse that row.
    frame.resize(length, kFrameFill);
    Bytes out;
    for (int i = 0; i < count; ++i) out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

// A DICOM file: preamble, "DICM", then (0002,0000) UL 4 of the meta group.
Bytes Dicom(uint8_t preambleByte = 0, Bytes element = {0x02, 0x00, 0x00, 0x00, 'U', 'L', 4, 0}) {
    // The element starts at 132 and takes eight bytes: group and element number, low byte first,
    // two letters of value representation and a length. The four zeros are its value. Cutting at
    // 134 leaves only the group number after "DICM".
    return Cat({Bytes(128, preambleByte), Text("DICM"), element, Zeros(4)});
}

// An ICC header of the given size field, version, class and colour space, with tagCount tags.
Bytes Icc(uint32_t size = 420, uint8_t major = 2, const std::string &cls = "mntr", const std::string &space = "RGB ",
          uint32_t tagCount = 5) {
    // The size field and the real length are independent: by default the field says 420 while 132
    // + 5 * 12 = 192 bytes are built, and the profile is still expected to be claimed.
    Bytes b = Zeros(128);
    // Overwrites bytes in place and never grows b, so each field must end within the 128 bytes of
    // the header; the class and colour space are therefore passed with exactly four characters.
    auto put = [&b](size_t at, const Bytes &v) { std::copy(v.begin(), v.end(), b.begin() + long(at)); };
    put(0, BE32(size));
    put(4, Text("lcms"));
    b[8] = major;
    b[9] = 0x10;
    put(12, Text(cls));
    put(16, Text(space));
    put(20, Text("XYZ "));
    put(36, Text("acsp"));
    // The tag count follows the header and each tag entry takes 12 bytes. In a profile of 420
    // bytes 132 + 24 * 12 = 420 just fits, while 25 entries would need 432 and must be refused.
    return Cat({b, BE32(tagCount), Zeros(tagCount * 12)});
}

// --- the table ----------------------------------------------------------------------

struct Case {
    // Printed on failure, since the rows run in one loop and would otherwise not be told apart.
    const char *what;
    Checker check;
    Bytes bytes;
    // 0 where the checker must refuse the bytes. The bytes go to this one checker only, so a
    // refusal is seen as such and not hidden by another one's answer.
    uint16_t expected;
};

using namespace fiformat;

std::vector<Case> BuiltCases() {
    // Three frames are the fewest that the checker without a tag accepts; the rows with one and
    // two frames expect 0. Behind a tag a single frame is enough, as the row of free bit rate
    // shows.
    Bytes mp3Frames = Frames(kMp3, kMp3Length, 3);
    // Where no helper has a parameter for the damage, a lambda called on the spot builds the row:
    // it takes good bytes, changes one and returns them. b[9] |= 0x80, for instance, sets the top
    // bit of the tag's last size byte, which the seven-bit coding keeps clear. The helper's result
    // is a fresh copy each time, so no other row sees the change.
    return {
        // ISO base media: the major brand decides ...
        {"isom major", FICheckIsoMedia, Ftyp("isom", {"isom", "iso2", "mp41"}), kMP4Video},
        {"mp42 major", FICheckIsoMedia, Ftyp("mp42", {"mp42", "isom"}), kMP4Video},
        {"dash major", FICheckIsoMedia, Ftyp("dash", {"iso6", "mp41"}), kMP4Video},
        {"M4A major", FICheckIsoMedia, Ftyp("M4A ", {"M4A ", "mp42", "isom"}), kM4AAudio},
        {"M4B audiobook", FICheckIsoMedia, Ftyp("M4B ", {"M4B ", "mp42"}), kM4AAudio},
        {"M4V major", FICheckIsoMedia, Ftyp("M4V ", {"M4V ", "M4A ", "mp42"}), kM4VVideo},
        {"QuickTime 'qt  ' is the classic movie ID", FICheckIsoMedia, Ftyp("qt  ", {"qt  "}), kQuickTimeMovie},
        {"3GPP release 4", FICheckIsoMedia, Ftyp("3gp4", {"isom", "3gp4"}), kThreeGPPMedia},
        {"3GPP release 6 extended", FICheckIsoMedia, Ftyp("3ge6", {"3ge6", "3gp6"}), kThreeGPPMedia},
        {"3GPP2", FICheckIsoMedia, Ftyp("3g2a", {"3g2a", "isom"}), kThreeGPP2Media},
        {"heic major", FICheckIsoMedia, Ftyp("heic", {"mif1", "heic"}), kHEICImage},
        {"heix major", FICheckIsoMedia, Ftyp("heix", {"mif1", "heix"}), kHEICImage},
        {"hevc major: a sequence", FICheckIsoMedia, Ftyp("hevc", {"msf1", "hevc"}), kHEICImageSequence},
        {"avif major", FICheckIsoMedia, Ftyp("avif", {"mif1", "miaf", "MA1B"}), kAVIFImage},
        {"avif major wins over a listed avis", FICheckIsoMedia, Ftyp("avif", {"avis", "msf1"}), kAVIFImage},
        {"Canon CR3 raw image, although it lists isom", FICheckIsoMedia, Ftyp("crx ", {"crx ", "isom"}), kCanonCR3RawImage},
        {"Audible aax audio", FICheckIsoMedia, Ftyp("aax ", {"aax ", "M4B ", "mp42", "isom"}), kM4AAudio},
        {"avis major", FICheckIsoMedia, Ftyp("avis", {"avif", "avis", "msf1", "iso8"}), kAVIFImageSequence},
        // ... a HEIF structural major brand takes its coding from the compatible brands ...
        {"mif1 with heic", FICheckIsoMedia, Ftyp("mif1", {"mif1", "heic"}), kHEICImage},
        {"mif1 with avif", FICheckIsoMedia, Ftyp("mif1", {"avif", "mif1"}), kAVIFImage},
        {"miaf with avif", FICheckIsoMedia, Ftyp("miaf", {"avif"}), kAVIFImage},
        {"mif1 alone: HEIF", FICheckIsoMedia, Ftyp("mif1", {"mif1"}), kHEIFImage},
        {"mif1 with a sequence brand only: HEIF image", FICheckIsoMedia, Ftyp("mif1", {"hevc"}), kHEIFImage},
        {"msf1 with hevc", FICheckIsoMedia, Ftyp("msf1", {"msf1", "hevc"}), kHEICImageSequence},
        {"msf1 with avis", FICheckIsoMedia, Ftyp("msf1", {"avis"}), kAVIFImageSequence},
        {"msf1 alone: HEIF sequence", FICheckIsoMedia, Ftyp("msf1", {"msf1", "iso8"}), kHEIFImageSequence},
        {"zero entries say nothing", FICheckIsoMedia, Ftyp("mif1", {std::string(4, '\0'), "heic"}), kHEICImage},
        // ... an unknown major brand lets the first known compatible brand decide.
        {"unknown major, mp42 listed", FICheckIsoMedia, Ftyp("abcd", {"abcd", "mp42", "M4A "}), kMP4Video},
        {"unknown major, mif1 and heic listed", FICheckIsoMedia, Ftyp("abcd", {"mif1", "heic"}), kHEICImage},
        {"nothing known: ISO base media", FICheckIsoMedia, Ftyp("abcd", {"wxyz"}), kISOBaseMedia},
        {"no compatible brands", FICheckIsoMedia, Ftyp("isom", {}), kMP4Video},
        {"ftyp box too small", FICheckIsoMedia, Ftyp("isom", {}, 15), 0},
        {"ftyp box of a size that is no whole number of brands", FICheckIsoMedia, Ftyp("isom", {"mp41"}, 22), 0},
        {"ftyp box larger than any real one", FICheckIsoMedia, Ftyp("isom", {"mp41"}, 4100), 0},
        {"size 1 (64-bit size follows) is not used", FICheckIsoMedia, Ftyp("isom", {"mp41"}, 1), 0},
        {"box type other than ftyp", FICheckIsoMedia, Cat({BE32(16), Text("ftyq"), Text("isom"), Zeros(8)}), 0},
        {"major brand not printable", FICheckIsoMedia, Ftyp(std::string("is\x01m", 4), {"mp41"}), 0},
        {"file ends inside the brands", FICheckIsoMedia, Truncated(Ftyp("isom", {"iso2", "mp41"}), 22), 0},
        {"file ends before the type", FICheckIsoMedia, Truncated(Ftyp("isom", {}), 6), 0},

        // Matroska and WebM by DocType.
        {"matroska", FICheckMatroska, EbmlHeader(HeaderChildren("matroska")), kMatroskaVideo},
        {"webm", FICheckMatroska, EbmlHeader(HeaderChildren("webm")), kWebMVideo},
        {"DocType padded with NULs", FICheckMatroska, EbmlHeader(HeaderChildren(std::string("webm\0\0", 6))), kWebMVideo},
        {"DocType after a Void element and a two-byte size", FICheckMatroska,
         EbmlHeader(Cat({Element({0xEC}, Zeros(3)), {0x42, 0x82, 0x40, 0x08}, Text("matroska")})), kMatroskaVideo},
        {"another EBML document type", FICheckMatroska, EbmlHeader(HeaderChildren("mkvx")), 0},
        {"matroska with more after it", FICheckMatroska, EbmlHeader(HeaderChildren("matroskax")), 0},
        {"no DocType", FICheckMatroska, EbmlHeader(Cat({Element({0x42, 0x86}, {1}), Element({0x42, 0xF7}, {1})})), 0},
        {"DocType longer than any real one", FICheckMatroska, EbmlHeader(HeaderChildren(std::string(20, 'w'))), 0},
        {"header of unknown size", FICheckMatroska, Cat({{0x1A, 0x45, 0xDF, 0xA3, 0xFF}, HeaderChildren("webm")}), 0},
        {"header larger than any real one", FICheckMatroska,
         Cat({{0x1A, 0x45, 0xDF, 0xA3, 0x44, 0x01}, HeaderChildren("webm")}), 0},
        {"child reaching past the header", FICheckMatroska,
         Cat({{0x1A, 0x45, 0xDF, 0xA3, 0x84, 0x42, 0x82, 0x84}, Text("webm")}), 0},
        {"element ID of a zero byte", FICheckMatroska, EbmlHeader(Cat({{0x00, 0x81, 0x01}, HeaderChildren("webm")})), 0},
        {"element ID longer than four bytes", FICheckMatroska,
         EbmlHeader(Cat({{0x08, 1, 2, 3, 4, 0x81, 0x01}, HeaderChildren("webm")})), 0},
        {"file ends inside the DocType", FICheckMatroska, Truncated(EbmlHeader(HeaderChildren("matroska")), 24), 0},
        {"not EBML", FICheckMatroska, Cat({{0x1A, 0x45, 0xDF, 0xA4, 0x80}, Zeros(16)}), 0},

        // Ogg by the first packet.
        {"Vorbis", FICheckOgg, OggPage(kOggFirstPage, {Packet(kVorbis)}), kOggVorbisAudio},
        {"Opus", FICheckOgg, OggPage(kOggFirstPage, {Packet("OpusHead")}), kOggOpusAudio},
        {"Theora", FICheckOgg, OggPage(kOggFirstPage, {Packet("\x80theora")}), kOggTheoraVideo},
        {"FLAC", FICheckOgg, OggPage(kOggFirstPage, {Packet(kFlac)}), kOggFLACAudio},
        {"Speex", FICheckOgg, OggPage(kOggFirstPage, {Packet("Speex   ")}), kOggSpeexAudio},
        {"another codec", FICheckOgg, OggPage(kOggFirstPage, {Packet("\x80kate")}), kOggMedia},
        {"Skeleton first, then Vorbis", FICheckOgg,
         Cat({OggPage(kOggFirstPage, {Packet(kSkeleton)}), OggPage(kOggFirstPage, {Packet(kVorbis)})}), kOggVorbisAudio},
        {"Skeleton, then a page that opens no stream", FICheckOgg,
         Cat({OggPage(kOggFirstPage, {Packet(kSkeleton)}), OggPage(0, {Packet(kVorbis)})}), kOggMedia},
        {"Skeleton and nothing after it", FICheckOgg, OggPage(kOggFirstPage, {Packet(kSkeleton)}), kOggMedia},
        {"codec name only in the second packet", FICheckOgg,
         OggPage(kOggFirstPage, {Text("\x01vor"), Text("bis" + std::string(20, 'x'))}), kOggMedia},
        {"first page opens no stream (cut from the middle)", FICheckOgg, OggPage(0, {Packet(kVorbis)}), kOggMedia},
        {"first page continues a packet", FICheckOgg, OggPage(kOggFirstPage | 1, {Packet(kVorbis)}), kOggMedia},
        {"stream version 1", FICheckOgg,
         [] { Bytes b = OggPage(kOggFirstPage, {Packet(kVorbis)}); b[4] = 1; return b; }(), 0},
        {"file ends inside the lacing values", FICheckOgg, Truncated(OggPage(kOggFirstPage, {Packet(kVorbis), Packet("x")}), 28), 0},
        {"not Ogg", FICheckOgg, Cat({Text("OggT"), Zeros(60)}), 0},

        // MPEG audio behind an ID3v2 tag.
        {"ID3v2.3, then MP3", FICheckId3Audio, Cat({Id3(3, 0, 100), mp3Frames}), kMP3Audio},
        {"ID3v2.4, then MP3", FICheckId3Audio, Cat({Id3(4, 0, 2000), mp3Frames}), kMP3Audio},
        {"ID3v2.2, then MP3", FICheckId3Audio, Cat({Id3(2, 0x40, 30), mp3Frames}), kMP3Audio},
        {"ID3v2.4 with a footer", FICheckId3Audio, Cat({Id3(4, 0x10, 50, true), mp3Frames}), kMP3Audio},
        {"footer flag but no footer: no frame where the audio should be", FICheckId3Audio,
         Cat({Id3(4, 0x10, 50), mp3Frames}), 0},
        {"a tag of 200 KiB", FICheckId3Audio, Cat({Id3(3, 0, 200 * 1024), mp3Frames}), kMP3Audio},
        {"two tags in a row", FICheckId3Audio, Cat({Id3(3, 0, 40), Id3(4, 0, 40), mp3Frames}), kMP3Audio},
        {"zero padding after the tag", FICheckId3Audio, Cat({Id3(3, 0, 40), Zeros(700), mp3Frames}), kMP3Audio},
        {"more padding than allowed", FICheckId3Audio, Cat({Id3(3, 0, 40), Zeros(2100), mp3Frames}), 0},
        {"one frame of free bit rate after a tag", FICheckId3Audio, Cat({Id3(3, 0, 40), Frames({0xFF, 0xFB, 0x00, 0xC4}, 200, 1)}), kMP3Audio},
        {"tag, then MP2", FICheckId3Audio, Cat({Id3(3, 0, 40), Frames(kMp2, 96, 2)}), kMP2Audio},
        {"tag, then ADTS", FICheckId3Audio, Cat({Id3(4, 0, 40), Adts(100, 2)}), kAACAudio},
        {"tag, then layer I", FICheckId3Audio, Cat({Id3(3, 0, 40), Frames(kLayer1, 100, 2)}), 0},
        {"tag, then FLAC", FICheckId3Audio, Cat({Id3(3, 0, 40), Text("fLaC"), {0x00, 0x00, 0x00, 0x22}, Zeros(40)}), kFlacAudio},
        {"tag, then FLAC whose STREAMINFO is the last block", FICheckId3Audio,
         Cat({Id3(3, 0, 40), Text("fLaC"), {0x80, 0x00, 0x00, 0x22}, Zeros(40)}), kFlacAudio},
        {"tag, then fLaC without STREAMINFO", FICheckId3Audio, Cat({Id3(3, 0, 40), Text("fLaC"), {0x04, 0x00, 0x00, 0x22}, Zeros(40)}), 0},
        {"tag, then fLaX", FICheckId3Audio, Cat({Id3(3, 0, 40), Text("fLaX"), {0x00, 0x00, 0x00, 0x22}, Zeros(40)}), 0},
        {"tag and nothing after it", FICheckId3Audio, Id3(3, 0, 40), 0},
        {"size byte with its top bit set", FICheckId3Audio,
         [&] { Bytes b = Cat({Id3(3, 0, 40), mp3Frames}); b[9] |= 0x80; return b; }(), 0},
        {"flag that version 3 does not define", FICheckId3Audio, Cat({Id3(3, 0x10, 40), mp3Frames}), 0},
        {"version 5", FICheckId3Audio, Cat({Id3(5, 0, 40), mp3Frames}), 0},
        {"revision FF", FICheckId3Audio, [&] { Bytes b = Cat({Id3(3, 0, 40), mp3Frames}); b[4] = 0xFF; return b; }(), 0},
        {"reserved emphasis after a tag", FICheckId3Audio, Cat({Id3(3, 0, 40), Frames({0xFF, 0xFB, 0x10, 0xC6}, kMp3Length, 3)}), 0},
        {"bad bit rate after a tag", FICheckId3Audio, Cat({Id3(3, 0, 40), Frames({0xFF, 0xFB, 0xF0, 0xC4}, kMp3Length, 3)}), 0},
        {"reserved sample rate after a tag", FICheckId3Audio, Cat({Id3(3, 0, 40), Frames({0xFF, 0xFB, 0x1C, 0xC4}, kMp3Length, 3)}), 0},
        {"reserved MPEG version after a tag", FICheckId3Audio, Cat({Id3(3, 0, 40), Frames({0xFF, 0xEB, 0x10, 0xC4}, kMp3Length, 3)}), 0},

        // MPEG audio without a tag: three frames, each where the one before says.
        {"three MP3 frames", FICheckMpegFrames, mp3Frames, kMP3Audio},
        {"padded frames are one byte longer", FICheckMpegFrames, Frames(kMp3Padded, kMp3Length + 1, 3), kMP3Audio},
        {"padded header but frames of the unpadded length", FICheckMpegFrames, Frames(kMp3Padded, kMp3Length, 3), 0},
        {"MPEG-2 layer III", FICheckMpegFrames, Frames(kMpeg2Layer3, 26, 3), kMP3Audio},
        {"MPEG-2.5 layer III", FICheckMpegFrames, Frames(kMpeg25Layer3, 52, 3), kMP3Audio},
        {"three MP2 frames", FICheckMpegFrames, Frames(kMp2, 96, 3), kMP2Audio},
        {"three ADTS frames", FICheckMpegFrames, Adts(120, 3), kAACAudio},
        {"two frames, then the end", FICheckMpegFrames, Frames(kMp3, kMp3Length, 2), 0},
        {"one frame, then the end", FICheckMpegFrames, Frames(kMp3, kMp3Length, 1), 0},
        {"second frame of another sample rate", FICheckMpegFrames,
         Cat({Frames(kMp3, kMp3Length, 1), Frames({0xFF, 0xFB, 0x14, 0xC4}, 96, 2)}), 0},
        {"second frame of another layer", FICheckMpegFrames, Cat({Frames(kMp3, kMp3Length, 1), Frames(kMp2, 96, 2)}), 0},
        {"free bit rate without a tag", FICheckMpegFrames, Frames({0xFF, 0xFB, 0x00, 0xC4}, 200, 3), 0},
        {"ADTS frame length below its header", FICheckMpegFrames, Adts(6, 3), 0},
        {"sync bits alone", FICheckMpegFrames, Cat({{0xFF, 0xE0}, Zeros(400)}), 0},
        {"JPEG start", FICheckMpegFrames, Cat({{0xFF, 0xD8, 0xFF, 0xE0}, Zeros(400)}), 0},
        {"frames after a tag are the tag checker's", FICheckMpegFrames, Cat({Id3(3, 0, 40), mp3Frames}), 0},
        {"frames without a tag are not the tag checker's", FICheckId3Audio, mp3Frames, 0},

        // DICOM.
        {"DICM after a zero preamble", FICheckDicom, Dicom(), kDICOMImage},
        {"DICM after a preamble of other bytes", FICheckDicom, Dicom(0x49), kDICOMImage},
        {"meta group element with an OB value", FICheckDicom, Dicom(0, {0x02, 0x00, 0x01, 0x00, 'O', 'B', 0, 0}), kDICOMImage},
        {"DICM, then another group", FICheckDicom, Dicom(0, {0x08, 0x00, 0x05, 0x00, 'C', 'S', 0, 0}), 0},
        {"DICM, then no value representation", FICheckDicom, Dicom(0, {0x02, 0x00, 0x00, 0x00, 4, 0, 0, 0}), 0},
        {"DICM at the start", FICheckDicom, Cat({Text("DICM"), {0x02, 0x00, 0x00, 0x00, 'U', 'L'}, Zeros(200)}), 0},
        {"file ends after DICM", FICheckDicom, Truncated(Dicom(), 134), 0},

        // ICC profiles.
        {"version 2 display profile", FICheckIccProfile, Icc(), kICCProfile},
        {"version 4 input profile", FICheckIccProfile, Icc(420, 4, "scnr", "GRAY"), kICCProfile},
        {"version 5 colour space profile", FICheckIccProfile, Icc(420, 5, "spac", "Lab "), kICCProfile},
        {"device link", FICheckIccProfile, Icc(420, 2, "link", "CMYK"), kICCProfile},
        {"size below header and tag count", FICheckIccProfile, Icc(131, 2, "mntr", "RGB ", 0), 0},
        {"size of 300 MiB", FICheckIccProfile, Icc(300u << 20), 0},
        {"more tags than the size holds", FICheckIccProfile, Icc(420, 2, "mntr", "RGB ", 25), 0},
        {"as many tags as the size holds", FICheckIccProfile, Icc(132 + 12 * 24, 2, "mntr", "RGB ", 24), kICCProfile},
        {"version 3", FICheckIccProfile, Icc(420, 3), 0},
        {"unknown class", FICheckIccProfile, Icc(420, 2, "abcd"), 0},
        {"colour space not printable", FICheckIccProfile, Icc(420, 2, "mntr", std::string("RG\0 ", 4)), 0},
        {"no acsp", FICheckIccProfile, [] { Bytes b = Icc(); b[36] = 'b'; return b; }(), 0},
        {"file ends inside the header", FICheckIccProfile, Truncated(Icc(), 100), 0},
    };
}

TEST(MediaCheckers, BuiltCases) {
    for (const Case &c : BuiltCases()) {
        uint64_t read = 0;
        EXPECT_EQ(RunChecker(c.check, c.bytes, &read), c.expected) << c.what;
        // Checked for refusals as well: a checker must not read through a whole file to find out
        // that it does not know it.
        EXPECT_LE(read, kReadBudget) << c.what;
    }
}

// --- the real files ---------------------------------------------------------------------

constexpr const char *kCorpus = "corpus/extended/media/";

struct RealFile {
    // Relative to kCorpus, as listed in expected.tsv; Identify uses its last part as the file
    // name.
    std::string path;
    uint16_t id;
    Bytes bytes;
};

std::vector<RealFile> RealFiles() {
    // One file to a line: the path, a tab, the ID as a decimal number.
    std::ifstream list(std::string(FI_TEST_DATA_DIR) + "/" + kCorpus + "expected.tsv");
    std::vector<RealFile> files;
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string path, id;
        // Skips a line with fewer than two fields, such as an empty one. The second getline stops
        // at a tab or at the end of the line, so further columns may follow and are ignored.
        if (!std::getline(fields, path, '\t') || !std::getline(fields, id, '\t')) continue;
        // std::stoul throws when the ID does not start with a number, so a misspelt entry ends the
        // test instead of passing as 0.
        files.push_back({path, uint16_t(std::stoul(id)), fitest::ReadTestFile(kCorpus + path)});
    }
    return files;
}

// The checker's own "of my family, codec not known" answer, which a cut-off file may get.
bool IsFamilyFallback(uint16_t id) { return id == kISOBaseMedia || id == kOggMedia; }

// WebP and bare FLAC are byte signatures of the extended table, named without a checker.
bool NamedByTheTableAlone(const RealFile &f) { return f.id == kWebPImage || (f.id == kFlacAudio && f.bytes[0] == 'f'); }

TEST(MediaCheckers, EveryRealFileIsClaimedByExactlyOneChecker) {
    std::vector<RealFile> files = RealFiles();
    // A list that cannot be opened yields no files, and the loops over them would then pass
    // without testing anything. This line makes that a failure.
    ASSERT_GE(files.size(), 30u);
    for (const RealFile &f : files) {
        int claimed = 0;
        for (const Named &n : kCheckers) {
            // Offset 0 is where a fresh reader stands; 100 stands for a place where an earlier
            // checker may have left it.
            for (uint32_t skip : {0u, 100u}) {  // the checker seeks where it needs to
                uint64_t read = 0;
                uint16_t id = RunChecker(n.check, f.bytes, &read, skip);
                EXPECT_LE(read, kReadBudget) << f.path << " " << n.name;
                if (id == 0) continue;
                EXPECT_EQ(id, f.id) << f.path << " " << n.name;
                // Counts the first run only, or a checker that answers from both offsets would be
                // counted twice.
                if (skip == 0) ++claimed;
            }
        }
        // Files that the table names by signature alone must be refused by all the checkers. For
        // FLAC the first byte decides: a bare file starts with the 'f' of "fLaC", while one behind
        // an ID3 tag belongs to the "id3" checker and must be claimed once.
        EXPECT_EQ(claimed, NamedByTheTableAlone(f) ? 0 : 1) << f.path;
    }
}

TEST(MediaCheckers, NoPrefixOfARealFileIsMisnamed) {
    for (const RealFile &f : RealFiles()) {
        // Keeps the work bounded: up to 1201 prefixes of each file, each put to the seven
        // checkers.
        constexpr size_t kLongestPrefix = 1200;
        // Starts with the empty prefix and, because of the <=, ends with the whole file when that
        // is no longer than the limit.
        for (size_t n = 0; n <= std::min(f.bytes.size(), kLongestPrefix); ++n) {
            Bytes prefix(f.bytes.begin(), f.bytes.begin() + long(n));
            for (const Named &c : kCheckers) {
                uint16_t id = RunChecker(c.check, prefix);
                // Three answers are fine for a file cut short: a refusal, the file's own ID, or
                // the general ID of its family, such as kOggMedia when the cut comes before the
                // codec's name. Naming a different format is the failure.
                if (id != 0 && id != f.id && !IsFamilyFallback(id))
                    ADD_FAILURE() << f.path << " cut at " << n << ": " << c.name << " says " << id;
            }
        }
    }
}

// Through the driver: with the extended flag the table's lines reach the
// checkers; without it the answer stays in the classic catalogue.
uint16_t Identify(const RealFile &f, uint32_t flags) {
    // Lives until the function returns, so FIIdHandle below runs with these flags.
    fitest::ScopedOptions options(flags);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken.
    std::string name = f.path.substr(f.path.rfind('/') + 1);
    // Holds bare pointers into f.bytes and name; both outlive the object, which is closed before
    // the return.
    IOMemorySpec spec{f.bytes.data(), uint32_t(f.bytes.size()), name.c_str()};
    IOObject *io = nullptr;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, 1) != 0) return 0;
    // Starts at 0, so a call that stores no ID shows up as a mismatch with the ID from the list.
    uint16_t id = 0;
    FIIdHandle(io, &id);
    io->Close(io);
    return id;
}

TEST(MediaIdentification, ExtendedModeNamesEveryRealFileAndClassicModeStaysClassic) {
    for (const RealFile &f : RealFiles()) {
        // The answer must not depend on the text flag, hence the same check with it and without it
        // in the next line.
        EXPECT_EQ(Identify(f, FI_IDFLAG_TEXT | FI_IDFLAG_EXTENDED), f.id) << f.path;
        EXPECT_EQ(Identify(f, FI_IDFLAG_EXTENDED), f.id) << f.path;
        // No exact ID is asked for here: a classic entry may well claim some of these files, and
        // the test demands only that no extended ID gets out.
        EXPECT_TRUE(IsClassic(Identify(f, FI_IDFLAG_TEXT))) << f.path;
    }
}

// Bytes of the heads of the real files changed one at a time: every checker
// still answers 0 or one of its own IDs (and, under the sanitizers, reads
// nothing it should not).
TEST(MediaCheckers, ChangedBytesOfRealFilesKeepEachCheckerToItsOwnIds) {
    constexpr size_t kHead = 200;
    for (const RealFile &f : RealFiles()) {
        // One copy serves the whole file; each position is put back before the next is touched, so
        // exactly one byte is ever changed.
        Bytes changed = f.bytes;
        for (size_t at = 0; at < std::min(kHead, changed.size()); ++at) {
            const uint8_t original = changed[at];
            // The last value flips the lowest bit and so always differs from the original, a near
            // miss such as 'f' turned into 'g'. The casts give all four the same type, which the
            // braced list in a range-for needs.
            for (uint8_t value : {uint8_t(0x00), uint8_t(0x80), uint8_t(0xFF), uint8_t(original ^ 0x01)}) {
                changed[at] = value;
                for (const Named &n : kCheckers) {
                    // The answer is not compared with f.id, because the change may rightly lead to
                    // a refusal or to another format of the same checker.
                    uint16_t id = RunChecker(n.check, changed);
                    if (!MayAnswer(n, id)) ADD_FAILURE() << f.path << " byte " << at << ": " << n.name << " says " << id;
                }
            }
            changed[at] = original;
        }
    }
}

TEST(MediaCheckers, EachCheckerAnswersOnlyItsOwnIds) {
    for (const Case &c : BuiltCases()) {
        // Runs no checker: it holds the two tables of this test against each other. A wrong
        // expectation in a row, or an ID left out of a checker's list, is reported here and not
        // mistaken for a fault of the checker.
        auto named = std::find_if(kCheckers.begin(), kCheckers.end(), [&](const Named &n) { return n.check == c.check; });
        // Has to stop the test, because the next line dereferences the iterator.
        ASSERT_NE(named, kCheckers.end()) << c.what;
        EXPECT_TRUE(MayAnswer(*named, c.expected)) << c.what;
    }
}

TEST(MediaCheckers, ExpectedIdsAreRegistered) {
    for (const RealFile &f : RealFiles()) {
        const Format *format = Find(f.id);
        // An ID without an entry in the registry gives a null pointer, so the test must stop
        // before the family is read.
        ASSERT_NE(format, nullptr) << f.path;
        // Data is allowed besides the two obvious families because not everything in the corpus
        // has to be sound, film or picture; ICC profiles, for one, have a checker here too.
        EXPECT_TRUE(format->family == Family::Multimedia || format->family == Family::Graphic ||
                    format->family == Family::Data)
            << f.path;
    }
}

}  // namespace
