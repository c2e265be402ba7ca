// The bundled host's display names: one for each format ID that
// identification can hand out, none for any other key, no two alike.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fi/fi_host.h"
#include "formats/registry.h"

namespace {

// The bit just above a 16-bit ID: the name of 1503 (0x05DF) has the key 0x105DF.
constexpr uint32_t kNameKey = 0x10000;

// Every ID that identification can return in the classic catalogue, in
// ascending order, from the registry: those of the signature table, those
// only checkers return, 1999 and 4022.
std::vector<uint16_t> ClassicIds() {
    std::vector<uint16_t> ids;
    // Nothing sorts the result: the order is that of the registry. The fingerprint and the
    // enumeration test both depend on it, so moving an entry there fails them even when no ID
    // changes.
    for (const fiformat::Format &f : fiformat::kFormats)
        if (f.catalogue == fiformat::Catalogue::Classic) ids.push_back(f.id);
    return ids;
}

// FNV-1a over each ID's two bytes, low byte first.
uint64_t Fingerprint(const std::vector<uint16_t> &ids) {
    // The 64-bit FNV offset basis. Each byte is XORed in before the multiplication, which makes
    // the result depend on order as well as content; 1503 goes in as DF, then 05.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint16_t id : ids) {
        for (uint8_t byte : {uint8_t(id & 0xFF), uint8_t(id >> 8)}) {
            hash ^= byte;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

// The extended catalogue's IDs (6000..6999), from the registry.
std::vector<uint16_t> ExtendedIds() {
    std::vector<uint16_t> ids;
    for (const fiformat::Format &f : fiformat::kFormats)
        if (f.catalogue == fiformat::Catalogue::Extended) ids.push_back(f.id);
    return ids;
}

// Every ID with a name: the classic catalogue, then the extended one.
std::vector<uint16_t> NamedIds() {
    std::vector<uint16_t> ids = ClassicIds();
    for (uint16_t id : ExtendedIds()) ids.push_back(id);
    return ids;
}

// The name for a key, or "" when the lookup reports failure. The buffer is much larger than the 63
// characters a name may have, so an overlong name arrives whole and fails the length check instead
// of being cut to fit.
std::string NameOf(uint32_t key) {
    char buffer[256];
    // Filled with a visible character so that a result written without its terminator doesn't pass
    // by luck on zeros already there.
    std::memset(buffer, 'x', sizeof buffer);
    if (UTGetString(key, buffer, sizeof buffer, 0) != 0) return "";
    return buffer;
}

// Bytes from 0x80 up are refused whether char is signed (they are negative, below 0x20) or
// unsigned (they are above 0x7E). An empty string passes, so callers check for that separately.
bool PrintableAscii(const std::string &s) {
    for (char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// The classic catalogue's answers never change: its IDs are the 316 it has
// always had, held here by their fingerprint rather than a second copy of
// the list.
TEST(Names, TheClassicCatalogueKeepsItsIds) {
    // The count is asserted before front() and back(), which need a list that isn't empty. A new
    // format for this catalogue changes both the count and the fingerprint.
    const std::vector<uint16_t> ids = ClassicIds();
    ASSERT_EQ(ids.size(), 316u);
    EXPECT_EQ(ids.front(), 1000);
    EXPECT_EQ(ids.back(), 5004);
    EXPECT_EQ(Fingerprint(ids), 0x40478bc7bc02aecfull);
}

TEST(Names, EveryCatalogueIdHasAShortDistinctAsciiName) {
    const std::vector<uint16_t> classic = ClassicIds();
    ASSERT_EQ(classic.size(), 316u);
    std::set<std::string> seen;
    for (uint16_t id : classic) {
        std::string name = NameOf(kNameKey | id);
        EXPECT_FALSE(name.empty()) << id;
        // 63 characters and the terminator just fill the 64-byte buffers used elsewhere in these
        // tests.
        EXPECT_LE(name.size(), 63u) << id;
        EXPECT_TRUE(PrintableAscii(name)) << id;
        // insert reports false in second when the name was already there, which points at the
        // later of the two IDs.
        EXPECT_TRUE(seen.insert(name).second) << id << " repeats \"" << name << "\"";
    }
}

TEST(Names, ExtendedIdsLieInTheirRangeAndHaveNamesToo) {
    std::vector<uint16_t> extended = ExtendedIds();
    ASSERT_FALSE(extended.empty());
    std::set<std::string> seen;
    // Names of both catalogues go into one set, so a name shared between them makes the set
    // smaller than the list of IDs.
    for (uint16_t id : NamedIds()) seen.insert(NameOf(kNameKey | id));
    EXPECT_EQ(seen.size(), NamedIds().size()) << "no two IDs of either catalogue share a name";
    char buffer[64];
    for (uint16_t id : extended) {
        EXPECT_GE(id, 6000) << id;
        EXPECT_LE(id, 6999) << id;
        std::string name = NameOf(kNameKey | id);
        EXPECT_FALSE(name.empty()) << id;
        // The return value is the length without the terminator; 0 means there is no name, as the
        // IDs below show.
        EXPECT_EQ(FIGetIDString(id, buffer, sizeof buffer), int32_t(name.size())) << id;
        EXPECT_EQ(name, buffer) << id;
    }
    // Between the catalogues, and above them, there are no names.
    EXPECT_EQ(FIGetIDString(5016, buffer, sizeof buffer), 0);
    EXPECT_EQ(FIGetIDString(5999, buffer, sizeof buffer), 0);
    EXPECT_EQ(FIGetIDString(7000, buffer, sizeof buffer), 0);
}

TEST(Names, NoKeyOutsideTheCatalogueHasAName) {
    const std::vector<uint16_t> named = NamedIds();
    std::set<uint16_t> catalogue(named.begin(), named.end());
    // The counter is 32 bits wide on purpose: a uint16_t would wrap from 0xFFFF to 0 and the loop
    // would not end.
    for (uint32_t id = 0; id <= 0xFFFF; ++id) {
        if (catalogue.count(uint16_t(id)) == 0) {
            EXPECT_EQ(NameOf(kNameKey | id), "") << id;
        }
    }
    // Only keys with the name bit set, and nothing above it, are names.
    EXPECT_EQ(NameOf(1503), "");
    // Here a higher bit replaces the name bit; in the next key it is set beside it. Neither may be
    // masked away to reach the name of 1503.
    EXPECT_EQ(NameOf(0x20000 | 1503), "");
    EXPECT_EQ(NameOf(0x30000 | 1503), "");
}

// The two calls share state, which FIGetFirstId sets up and FIGetNextId carries on from, so it
// must be left alone between them.
TEST(Names, EnumerationVisitsExactlyTheCatalogue) {
    std::vector<uint16_t> visited;
    uint16_t state = 0, id = 0;
    char name[64];
    for (int more = FIGetFirstId(&state, &id, name, sizeof name); more != 0;
         more = FIGetNextId(&state, &id, name, sizeof name)) {
        visited.push_back(id);
        EXPECT_STRNE(name, "") << id;
        // Ends the test if the enumeration never stops, instead of letting the list grow without
        // limit.
        ASSERT_LE(visited.size(), NamedIds().size());
    }
    // The call that finds nothing more leaves 9999 in id, a value outside both catalogues.
    EXPECT_EQ(id, 9999);
    EXPECT_EQ(visited, NamedIds());
}

TEST(Names, CommonFormatsCarryTheNamesUsersKnow) {
    char buffer[64];
    const std::pair<uint16_t, const char *> known[] = {
        {1503, "GIF image"},    {1557, "PDF document"},           {1802, "ZIP archive"},
        {1028, "Rich Text Format document"}, {1574, "PNG image"}, {1815, "gzip compressed file"},
        {1999, "Unidentified"}, {4022, "Plain text"},
    };
    for (const auto &[id, text] : known) {
        // Checks the returned length as well as the text, so a right name with a wrong count fails
        // too.
        EXPECT_EQ(FIGetIDString(id, buffer, sizeof buffer), int32_t(std::strlen(text)));
        EXPECT_STREQ(buffer, text);
    }
}

// Five bytes hold "Rich" and its terminator. Cutting the name still counts as success: the call
// returns 0.
TEST(Names, ANameTooLongForTheBufferIsCutAndTerminated) {
    char buffer[5];
    ASSERT_EQ(UTGetString(kNameKey | 1028, buffer, sizeof buffer, 0), 0);
    EXPECT_STREQ(buffer, "Rich");
}

TEST(MediaTypes, EachIdHasOneAndUnknownsAreOctetStreams) {
    EXPECT_STREQ(UTGetMediaType(1503), "image/gif");
    EXPECT_STREQ(UTGetMediaType(1557), "application/pdf");
    EXPECT_STREQ(UTGetMediaType(1802), "application/zip");
    EXPECT_STREQ(UTGetMediaType(4022), "text/plain");
    EXPECT_STREQ(UTGetMediaType(1999), "application/octet-stream");
    // 0 and 9999 belong to no format, yet they get the same type as 1999 and not a null pointer,
    // so a caller can print the result unchecked.
    EXPECT_STREQ(UTGetMediaType(0), "application/octet-stream");
    EXPECT_STREQ(UTGetMediaType(9999), "application/octet-stream");
    for (uint16_t id : ClassicIds()) {
        const char *type = UTGetMediaType(id);
        ASSERT_NE(type, nullptr) << id;
        EXPECT_NE(std::strchr(type, '/'), nullptr) << id;
    }
}

}  // namespace

namespace {

// Checks four entries in full, then the catalogue of every registered format, and last the calls
// that must fail.
TEST(Catalogue, FormatInfoComesFromTheRegistry) {
    struct Case {
        uint16_t id;
        uint16_t catalogue;
        const char *family;
        const char *extensions;
    };
    const Case cases[] = {
        {1503, FI_CATALOGUE_CLASSIC, "graphics", "gif"},
        {1815, FI_CATALOGUE_CLASSIC, "archives", "gz tgz"},
        {1999, FI_CATALOGUE_CLASSIC, "unknown", ""},
        {4022, FI_CATALOGUE_CLASSIC, "text", "txt"},
    };
    for (const Case &c : cases) {
        FIFormatInfo info{};
        ASSERT_EQ(FIGetFormatInfo(c.id, &info), 1) << c.id;
        EXPECT_EQ(info.catalogue, c.catalogue) << c.id;
        EXPECT_STREQ(info.family, c.family) << c.id;
        EXPECT_STREQ(info.extensions, c.extensions) << c.id;
    }
    for (const fiformat::Format &f : fiformat::kFormats) {
        FIFormatInfo info{};
        ASSERT_EQ(FIGetFormatInfo(f.id, &info), 1) << f.id;
        // Compares two conditions, so it fails both for an extended format below the first
        // extended ID and for a classic one at or above it.
        EXPECT_EQ(info.catalogue == FI_CATALOGUE_EXTENDED, f.id >= fiformat::kFirstExtendedId) << f.id;
    }
    // Filled with values beforehand to show that a failed lookup returns 0 and leaves the
    // catalogue field as it was. 1026 is a gap among the classic IDs, so lying within their range
    // isn't enough.
    FIFormatInfo untouched{7, "x", "y"};
    for (uint16_t id : {uint16_t{0}, uint16_t{999}, uint16_t{1026}, uint16_t{5999}, uint16_t{0xFFFF}}) {
        EXPECT_EQ(FIGetFormatInfo(id, &untouched), 0) << id;
        EXPECT_EQ(untouched.catalogue, 7);
    }
    // 1503 is a known ID, so the 0 here comes from the null pointer alone.
    EXPECT_EQ(FIGetFormatInfo(1503, nullptr), 0);
}

}  // namespace
