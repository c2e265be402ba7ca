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

constexpr uint32_t kNameKey = 0x10000;

// Every ID that identification can return, in ascending order: those of the
// signature table, those only checkers return, 1999 and 4022.
const std::vector<uint16_t> kCatalogue = {
    1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011,
    1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023,
    1024, 1025, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037,
    1038, 1039, 1040, 1041, 1043, 1044, 1045, 1046, 1047, 1048, 1049, 1050,
    1051, 1053, 1054, 1057, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1065,
    1066, 1067, 1068, 1069, 1073, 1074, 1075, 1076, 1077, 1078, 1079, 1080,
    1081, 1082, 1083, 1085, 1086, 1087, 1088, 1089, 1091, 1092, 1093, 1094,
    1095, 1097, 1098, 1101, 1102, 1105, 1106, 1107, 1108, 1124, 1125, 1126,
    1128, 1129, 1130, 1131, 1132, 1134, 1135, 1136, 1137, 1138, 1139, 1140,
    1141, 1143, 1144, 1145, 1146, 1147, 1148, 1149, 1150, 1200, 1201, 1202,
    1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210, 1212, 1213, 1214, 1215,
    1216, 1217, 1218, 1219, 1220, 1221, 1222, 1223, 1400, 1401, 1402, 1403,
    1404, 1405, 1406, 1407, 1408, 1409, 1410, 1411, 1412, 1413, 1414, 1415,
    1416, 1417, 1418, 1419, 1420, 1421, 1422, 1423, 1424, 1425, 1426, 1428,
    1429, 1430, 1431, 1432, 1433, 1434, 1435, 1436, 1437, 1438, 1439, 1440,
    1441, 1442, 1443, 1444, 1445, 1446, 1500, 1501, 1502, 1503, 1504, 1505,
    1506, 1507, 1508, 1509, 1510, 1511, 1512, 1513, 1514, 1515, 1516, 1517,
    1518, 1520, 1521, 1522, 1523, 1524, 1525, 1526, 1527, 1528, 1529, 1530,
    1531, 1532, 1533, 1534, 1535, 1536, 1537, 1538, 1539, 1540, 1541, 1542,
    1543, 1544, 1545, 1546, 1547, 1548, 1549, 1550, 1551, 1552, 1553, 1555,
    1556, 1557, 1558, 1559, 1560, 1561, 1562, 1563, 1564, 1565, 1566, 1567,
    1568, 1569, 1570, 1571, 1572, 1573, 1574, 1575, 1576, 1577, 1578, 1579,
    1580, 1581, 1582, 1583, 1585, 1586, 1587, 1588, 1589, 1590, 1591, 1592,
    1593, 1594, 1595, 1596, 1597, 1598, 1599, 1600, 1601, 1602, 1603, 1650,
    1651, 1652, 1700, 1701, 1702, 1703, 1704, 1705, 1800, 1801, 1802, 1803,
    1804, 1805, 1806, 1807, 1808, 1809, 1810, 1811, 1812, 1813, 1814, 1815,
    1999, 4022, 5000, 5004,
};

// The extended catalogue's IDs (6000..6999), from the registry.
std::vector<uint16_t> ExtendedIds() {
    std::vector<uint16_t> ids;
    for (const fiformat::Format &f : fiformat::kFormats)
        if (f.catalogue == fiformat::Catalogue::Extended) ids.push_back(f.id);
    return ids;
}

// Every ID with a name: the classic catalogue, then the extended one.
std::vector<uint16_t> NamedIds() {
    std::vector<uint16_t> ids = kCatalogue;
    for (uint16_t id : ExtendedIds()) ids.push_back(id);
    return ids;
}

std::string NameOf(uint32_t key) {
    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    if (UTGetString(key, buffer, sizeof buffer, 0) != 0) return "";
    return buffer;
}

bool PrintableAscii(const std::string &s) {
    for (char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

TEST(Names, EveryCatalogueIdHasAShortDistinctAsciiName) {
    ASSERT_EQ(kCatalogue.size(), 316u);
    std::set<std::string> seen;
    for (uint16_t id : kCatalogue) {
        std::string name = NameOf(kNameKey | id);
        EXPECT_FALSE(name.empty()) << id;
        EXPECT_LE(name.size(), 63u) << id;
        EXPECT_TRUE(PrintableAscii(name)) << id;
        EXPECT_TRUE(seen.insert(name).second) << id << " repeats \"" << name << "\"";
    }
}

TEST(Names, ExtendedIdsLieInTheirRangeAndHaveNamesToo) {
    std::vector<uint16_t> extended = ExtendedIds();
    ASSERT_FALSE(extended.empty());
    std::set<std::string> seen;
    for (uint16_t id : NamedIds()) seen.insert(NameOf(kNameKey | id));
    EXPECT_EQ(seen.size(), NamedIds().size()) << "no two IDs of either catalogue share a name";
    char buffer[64];
    for (uint16_t id : extended) {
        EXPECT_GE(id, 6000) << id;
        EXPECT_LE(id, 6999) << id;
        std::string name = NameOf(kNameKey | id);
        EXPECT_FALSE(name.empty()) << id;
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
    for (uint32_t id = 0; id <= 0xFFFF; ++id) {
        if (catalogue.count(uint16_t(id)) == 0) {
            EXPECT_EQ(NameOf(kNameKey | id), "") << id;
        }
    }
    // Only keys with the name bit set, and nothing above it, are names.
    EXPECT_EQ(NameOf(1503), "");
    EXPECT_EQ(NameOf(0x20000 | 1503), "");
    EXPECT_EQ(NameOf(0x30000 | 1503), "");
}

TEST(Names, EnumerationVisitsExactlyTheCatalogue) {
    std::vector<uint16_t> visited;
    uint16_t state = 0, id = 0;
    char name[64];
    for (int more = FIGetFirstId(&state, &id, name, sizeof name); more != 0;
         more = FIGetNextId(&state, &id, name, sizeof name)) {
        visited.push_back(id);
        EXPECT_STRNE(name, "") << id;
        ASSERT_LE(visited.size(), NamedIds().size());
    }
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
        EXPECT_EQ(FIGetIDString(id, buffer, sizeof buffer), int32_t(std::strlen(text)));
        EXPECT_STREQ(buffer, text);
    }
}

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
    EXPECT_STREQ(UTGetMediaType(0), "application/octet-stream");
    EXPECT_STREQ(UTGetMediaType(9999), "application/octet-stream");
    for (uint16_t id : kCatalogue) {
        const char *type = UTGetMediaType(id);
        ASSERT_NE(type, nullptr) << id;
        EXPECT_NE(std::strchr(type, '/'), nullptr) << id;
    }
}

}  // namespace

namespace {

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
        EXPECT_EQ(info.catalogue == FI_CATALOGUE_EXTENDED, f.id >= fiformat::kFirstExtendedId) << f.id;
    }
    FIFormatInfo untouched{7, "x", "y"};
    for (uint16_t id : {uint16_t{0}, uint16_t{999}, uint16_t{1026}, uint16_t{5999}, uint16_t{0xFFFF}}) {
        EXPECT_EQ(FIGetFormatInfo(id, &untouched), 0) << id;
        EXPECT_EQ(untouched.catalogue, 7);
    }
    EXPECT_EQ(FIGetFormatInfo(1503, nullptr), 0);
}

}  // namespace
