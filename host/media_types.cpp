// Registered media types of the format IDs, for tools that report them.
#include <cstddef>

#include "fi/fi_host.h"

namespace {

struct MediaType {
    uint16_t id;
    const char *type;
};

constexpr const char *kDefaultMediaType = "application/octet-stream";

// Sorted by ID. Only formats with a registered or widely used media type are
// listed; every other ID, 1999 included, is application/octet-stream.
constexpr MediaType kMediaTypes[] = {
    {1005, "application/vnd.wordperfect"},
    {1023, "application/vnd.wordperfect"},
    {1028, "application/rtf"},
    {1029, "application/msword"},
    {1030, "application/msword"},
    {1038, "application/vnd.wordperfect"},
    {1047, "application/x-mswrite"},
    {1054, "application/msword"},
    {1065, "application/msword"},
    {1073, "application/msword"},
    {1075, "application/vnd.wordperfect"},
    {1078, "application/vnd.wordperfect"},
    {1082, "application/msword"},
    {1091, "application/rtf"},
    {1097, "application/vnd.wordperfect"},
    {1101, "text/html"},
    {1102, "application/msword"},
    {1107, "application/vnd.wordperfect"},
    {1108, "application/vnd.lotus-wordpro"},
    {1125, "application/msword"},
    {1126, "application/msword"},
    {1128, "text/plain"},
    {1129, "application/vnd.mif"},
    {1130, "application/vnd.mif"},
    {1131, "application/vnd.mif"},
    {1132, "message/rfc822"},
    {1134, "text/plain"},
    {1135, "application/vnd.mif"},
    {1136, "application/vnd.mif"},
    {1137, "application/vnd.mif"},
    {1138, "application/vnd.mif"},
    {1141, "text/vcard"},
    {1143, "application/vnd.ms-outlook"},
    {1145, "application/vnd.lotus-wordpro"},
    {1146, "application/msword"},
    {1147, "text/html"},
    {1148, "text/html"},
    {1149, "text/html"},
    {1150, "application/xml"},
    {1201, "application/x-dbf"},
    {1202, "application/x-dbf"},
    {1222, "application/vnd.ms-access"},
    {1400, "application/vnd.lotus-1-2-3"},
    {1401, "application/vnd.lotus-1-2-3"},
    {1402, "application/vnd.lotus-1-2-3"},
    {1403, "application/vnd.lotus-1-2-3"},
    {1405, "application/vnd.ms-excel"},
    {1411, "application/x-quattropro"},
    {1415, "application/vnd.ms-excel"},
    {1419, "application/vnd.ms-excel"},
    {1420, "application/x-quattropro"},
    {1421, "application/vnd.lotus-1-2-3"},
    {1424, "application/vnd.ms-excel"},
    {1428, "application/x-quattropro"},
    {1429, "application/x-quattropro"},
    {1433, "application/x-quattropro"},
    {1435, "application/vnd.lotus-1-2-3"},
    {1436, "application/vnd.ms-excel"},
    {1437, "application/vnd.ms-excel"},
    {1438, "application/vnd.ms-excel"},
    {1439, "application/vnd.ms-excel"},
    {1440, "application/vnd.ms-excel"},
    {1441, "application/vnd.ms-excel"},
    {1442, "application/vnd.ms-excel"},
    {1443, "application/vnd.lotus-1-2-3"},
    {1444, "application/x-quattropro"},
    {1445, "application/x-quattropro"},
    {1446, "application/vnd.ms-excel"},
    {1500, "image/bmp"},
    {1501, "image/tiff"},
    {1502, "image/x-pcx"},
    {1503, "image/gif"},
    {1504, "application/postscript"},
    {1505, "image/g3fax"},
    {1506, "image/x-pict"},
    {1508, "image/wmf"},
    {1510, "image/x-pict"},
    {1512, "image/x-tga"},
    {1514, "image/bmp"},
    {1515, "image/vnd.microsoft.icon"},
    {1518, "image/x-macpaint"},
    {1521, "image/x-coreldraw"},
    {1522, "application/vnd.hp-hpgl"},
    {1528, "image/cgm"},
    {1529, "application/vnd.ms-excel"},
    {1530, "application/vnd.ms-excel"},
    {1531, "application/vnd.ms-excel"},
    {1535, "image/jpeg"},
    {1536, "application/vnd.ms-excel"},
    {1537, "image/x-coreldraw"},
    {1538, "application/vnd.ms-powerpoint"},
    {1540, "application/vnd.ms-powerpoint"},
    {1541, "image/x-coreldraw"},
    {1543, "application/vnd.ms-powerpoint"},
    {1544, "image/vnd.dxf"},
    {1545, "image/vnd.dxf"},
    {1548, "application/vnd.ms-powerpoint"},
    {1552, "image/vnd.dwg"},
    {1553, "image/vnd.dwg"},
    {1557, "application/pdf"},
    {1559, "image/x-sun-raster"},
    {1562, "application/vnd.ms-powerpoint"},
    {1563, "application/vnd.ms-powerpoint"},
    {1564, "image/emf"},
    {1566, "application/vnd.ms-powerpoint"},
    {1567, "application/vnd.ms-powerpoint"},
    {1569, "model/iges"},
    {1571, "image/x-xbitmap"},
    {1572, "image/x-xpixmap"},
    {1574, "image/png"},
    {1575, "image/x-xwindowdump"},
    {1580, "application/postscript"},
    {1581, "application/vnd.ms-powerpoint"},
    {1582, "image/x-coreldraw"},
    {1583, "image/x-coreldraw"},
    {1585, "image/vnd.dwg"},
    {1586, "application/vnd.visio"},
    {1587, "image/vnd.dwg"},
    {1588, "image/x-portable-bitmap"},
    {1589, "image/x-portable-graymap"},
    {1590, "image/x-portable-pixmap"},
    {1591, "image/vnd.adobe.photoshop"},
    {1592, "application/vnd.ms-powerpoint"},
    {1594, "image/vnd.fpx"},
    {1595, "application/vnd.visio"},
    {1596, "image/x-coreldraw"},
    {1597, "application/vnd.visio"},
    {1598, "image/x-coreldraw"},
    {1599, "image/jpeg"},
    {1600, "application/vnd.ms-powerpoint"},
    {1602, "image/bmp"},
    {1603, "image/vnd.wap.wbmp"},
    {1700, "audio/wav"},
    {1701, "video/x-msvideo"},
    {1702, "audio/midi"},
    {1703, "application/x-director"},
    {1704, "application/x-shockwave-flash"},
    {1705, "video/quicktime"},
    {1800, "application/x-dosexec"},
    {1801, "application/x-dosexec"},
    {1802, "application/zip"},
    {1803, "application/zip"},
    {1806, "application/x-compress"},
    {1807, "application/x-tar"},
    {1812, "application/x-stuffit"},
    {1813, "application/x-lzh-compressed"},
    {1814, "application/x-lzh-compressed"},
    {1815, "application/gzip"},
    {4022, "text/plain"},
    {5000, "image/wmf"},
    {5004, "image/x-pict"},
};

constexpr bool SortedAndUnique() {
    for (size_t i = 1; i < sizeof kMediaTypes / sizeof kMediaTypes[0]; ++i)
        if (kMediaTypes[i - 1].id >= kMediaTypes[i].id) return false;
    return true;
}
static_assert(SortedAndUnique(), "media types are sorted by ID, one per ID");

}  // namespace

extern "C" const char *UTGetMediaType(uint16_t formatId) {
    size_t lo = 0, hi = sizeof kMediaTypes / sizeof kMediaTypes[0];
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (kMediaTypes[mid].id < formatId) lo = mid + 1;
        else hi = mid;
    }
    if (lo < sizeof kMediaTypes / sizeof kMediaTypes[0] && kMediaTypes[lo].id == formatId)
        return kMediaTypes[lo].type;
    return kDefaultMediaType;
}
