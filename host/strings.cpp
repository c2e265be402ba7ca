// The string table: the display name of every format ID that identification
// can return, under the key (ID OR 0x10000), and of no other ID.
//
// A name says what a user would recognise: the product and version where the
// signature or the structure the checker tests shows them, otherwise the
// family of the format and the trait that tells it apart (a header, a tag, a
// class ID), so that no name claims more than the identification knows.
#include "host/strings.h"

#include <cstring>

#include "fi/fi_host.h"

namespace fihost {

constexpr uint32_t kNameKeyBit = 0x10000;

namespace {

// How many IDs identification can hand out: the signature table's, the
// checkers', unidentified (1999) and plain text (4022).
constexpr size_t kCatalogueSize = 316;
// Longest name that fits a caller's 64-byte buffer with its NUL.
constexpr size_t kMaxNameLength = 63;

// Sorted by ID.
constexpr FormatName kNames[] = {
    {1000, "Word for DOS-style document (31 BE header, byte 116 = 0)"},
    {1001, "Word for DOS-style document (31 BE header, byte 116 = 3-7)"},
    {1002, "Document with 1D 7D header and trailer, type P or U"},
    {1003, "WordStar document"},
    {1004, "WordStar 2000 document"},
    {1005, "WordPerfect 5.0 document"},
    {1006, "Document with FF 03 B3 text block, plain header"},
    {1007, "Document with FF 03 B3 text block, lettered header"},
    {1008, "Document with 00 05 E1 03 header"},
    {1009, "Document with O{J] header, type 02"},
    {1010, "Document with 53 04 02 01 header and checksum"},
    {1011, "Document with 1A 53 header"},
    {1012, "Document tagged WRD PC at offset 641"},
    {1013, "Document tagged WRD PC or TYPE 2 at offset 641, 2.00"},
    {1014, "Document tagged TYPE 3 at offset 641"},
    {1015, "Document tagged TYPE 4 at offset 641"},
    {1016, "Document tagged IBM at offset 641"},
    {1017, "First Choice document"},
    {1018, "Document of length-framed blocks"},
    {1019, "Document with escape-sequence header"},
    {1020, "Document with 128-byte layout trailer, version 2 or less"},
    {1021, "Document with pipe code sequence at offset 120"},
    {1022, "Text with embedded line-break codes"},
    {1023, "WordPerfect 4.x document (function codes)"},
    {1024, "Document with 128-byte layout trailer, version above 2"},
    {1025, "Document with page-number markers"},
    {1028, "Rich Text Format document"},
    {1029, "Microsoft Word for Macintosh 3.0 document"},
    {1030, "Microsoft Word for Macintosh 4.0 document"},
    {1031, "Document with 5A 00 header and C9 00 markers"},
    {1032, "MacWrite II document"},
    {1033, "Text with two-letter codes after byte AE"},
    {1034, "Text with embedded plus-sign codes"},
    {1035, "WordPerfect for Macintosh document (type WPD0)"},
    {1036, "Document with O{J] header, type 18, byte 27 = 0"},
    {1037, "Document with markers 1C, 1D and 05 81 at fixed offsets"},
    {1038, "WordPerfect 5.1 document"},
    {1039, "Document with FF 03 B3 text block, 16-bit block number"},
    {1040, "Document tagged TBWP or TBTX"},
    {1041, "Document with directory of 14-byte entries"},
    {1043, "Document tagged PCF"},
    {1044, "Document tagged *R1"},
    {1045, "Document tagged *R2"},
    {1046, "Document with 81 CD AB header"},
    {1047, "Microsoft Write document"},
    {1048, "Document with 01 FE 00 header"},
    {1049, "Document with 01 FE 01 header"},
    {1050, "Document with 1D 7D header and trailer, type 60"},
    {1051, "Document with x.0 version text and B3 page marks"},
    {1053, "Document with O{J] header, type 18, byte 27 set"},
    {1054, "Microsoft Word for Windows 1.x document"},
    {1057, "Ami Pro document"},
    {1058, "First Choice 3 document"},
    {1059, "WordPerfect for Macintosh 2.x document"},
    {1060, "Microsoft Works for Macintosh word-processor document"},
    {1061, "Professional Write Plus document"},
    {1062, "Document tagged # VE # 4.00"},
    {1063, "Document with 30 02 FE FC FE 01 00 trailer"},
    {1064, "Document tagged # VV # 5.00"},
    {1065, "Microsoft Word for Windows 2.0 document"},
    {1066, "Document tagged FFFFIIII, type 0-2"},
    {1067, "Document with 1D 7D header and trailer, type p"},
    {1068, "Document with 01 FE header, byte 3 = 40-5F"},
    {1069, "Document tagged FFFFIIII, other type"},
    {1073, "Microsoft Word for Macintosh 5.0 document"},
    {1074, "Document with 81 CD AB header, byte 5 = 40-46"},
    {1075, "WordPerfect 6.0 document"},
    {1076, "Word for DOS-style document (31 BE or DB DB, byte 116 = 8-9)"},
    {1077, "Document with pipe code sequence at offset 118"},
    {1078, "WordPerfect document, encrypted"},
    {1079, "Document tagged FFFFIIII, type 8"},
    {1080, "WordPerfect for Macintosh 3.x document"},
    {1081, "Document with 02 0A header and 06 at offset 512"},
    {1082, "Microsoft Word 6.0/95 document"},
    {1083, "WordPerfect 5.1 file, type 3A"},
    {1085, "Document tagged DOC with blank name"},
    {1086, "Document with 91 A6 header"},
    {1087, "Document with 94 A6 header"},
    {1088, "Document with 1A 4D 02 01 header"},
    {1089, "Document with 00 4D 01 02 header"},
    {1091, "Rich Text Format document, JIS"},
    {1092, "Document tagged .** 1 or .** 2"},
    {1093, "Document storage, class 00021302"},
    {1094, "Document storage, class 73FDDC80"},
    {1095, "WordPerfect-family file, other type"},
    {1097, "WordPerfect 6.1 document"},
    {1098, "Document beginning with control sequence 11h"},
    {1101, "HTML document"},
    {1102, "Microsoft Word 6.0/95 document without storage"},
    {1105, "Document storage, class 28CDDBC2"},
    {1106, "WordPerfect-family file, product code 25"},
    {1107, "WordPerfect 7 or later document"},
    {1108, "Lotus Word Pro document"},
    {1124, "Document with 48 42 D1 07 header"},
    {1125, "Microsoft Word for Macintosh 6.0 document"},
    {1126, "Microsoft Word 97 document"},
    {1128, "Interleaf ASCII document"},
    {1129, "FrameMaker MIF 3.00 document"},
    {1130, "FrameMaker MIF 4.00 document"},
    {1131, "FrameMaker MIF 5.00 document"},
    {1132, "Mail message"},
    {1134, "Interleaf ASCII document with options"},
    {1135, "FrameMaker MIF 3.00 document, Japanese"},
    {1136, "FrameMaker MIF 4.00 document, Japanese"},
    {1137, "FrameMaker MIF 5.00 document, Japanese"},
    {1138, "FrameMaker MIF 5.50 document"},
    {1139, "Document storage, class 519873FF"},
    {1140, "Document storage, class 78597001"},
    {1141, "vCard"},
    {1143, "Microsoft Outlook message"},
    {1144, "Pocket Word document"},
    {1145, "Lotus Word Pro document, version byte above 10"},
    {1146, "Microsoft Word 2000 or later document"},
    {1147, "HTML document with Microsoft Word markup"},
    {1148, "HTML document with Microsoft Excel markup"},
    {1149, "HTML document with Microsoft PowerPoint markup"},
    {1150, "XML document"},
    {1200, "Database with 53 04 03 31 header"},
    {1201, "dBASE III database"},
    {1202, "dBASE-style database, other version"},
    {1203, "Database with ED FB at offset 6"},
    {1204, "Database with 20 54 02 header"},
    {1205, "Database with 17 00 header"},
    {1206, "Database with field type list, narrow layout"},
    {1207, "Database with field type list, narrow layout, version 8"},
    {1208, "Symantec TouchBase database"},
    {1209, "Reflex 2 database"},
    {1210, "RBF database with linked records"},
    {1212, "Database with repeated record key"},
    {1213, "RBF database of 512-byte blocks"},
    {1214, "First Choice database"},
    {1215, "Microsoft Works for Macintosh database"},
    {1216, "Database with 20 54 02 header, type D-G"},
    {1217, "Database with field type list, wide layout"},
    {1218, "Database tagged Rich at offset 1030"},
    {1219, "Database with 00 00 02 00 00 80 at offset 8"},
    {1220, "Database storage, class 00021303"},
    {1221, "Database storage, class 28CDDBC3"},
    {1222, "Microsoft Jet (Access) database"},
    {1223, "Database storage, class 72FD3320"},
    {1400, "Lotus Symphony worksheet (WRK)"},
    {1401, "Lotus 1-2-3 worksheet (WKS)"},
    {1402, "Lotus 1-2-3 worksheet (WK1)"},
    {1403, "Lotus 1-2-3 release 3 worksheet (WK3)"},
    {1404, "Spreadsheet with 53 04 01 01 14 header"},
    {1405, "Microsoft Excel 2.x worksheet"},
    {1406, "Spreadsheet with 02 CD AB header"},
    {1407, "Lotus WKS-format worksheet with 5405 record"},
    {1408, "Lotus WKS-format worksheet with 00F3 record"},
    {1409, "Spreadsheet with start record version 22xx"},
    {1410, "SuperCalc worksheet"},
    {1411, "Quattro Pro for DOS worksheet (WQ1)"},
    {1412, "Spreadsheet with start record version 0A0B"},
    {1413, "Spreadsheet tagged Dolph 1.0"},
    {1414, "Spreadsheet tagged JED"},
    {1415, "Microsoft Excel 3.0 worksheet"},
    {1416, "Spreadsheet of typed records"},
    {1417, "Microsoft Works for Macintosh spreadsheet"},
    {1418, "Lotus WKS-format worksheet with 5405 record, type D-G"},
    {1419, "Microsoft Excel 4.0 worksheet"},
    {1420, "Quattro Pro for Windows notebook (WB1)"},
    {1421, "Lotus 1-2-3 release 4 worksheet (WK4)"},
    {1422, "Spreadsheet with start record version 1101"},
    {1423, "Spreadsheet with 01 C2 header"},
    {1424, "Microsoft Excel 5.0/95 workbook"},
    {1425, "Spreadsheet with 0C EF 4D 50 header"},
    {1426, "Worksheet with FF 00 02 00 header, type M or N"},
    {1428, "Quattro Pro for DOS worksheet (WQ2)"},
    {1429, "Quattro Pro for Windows notebook (WB2)"},
    {1430, "Lotus DEBR file with 123G part"},
    {1431, "Lotus DEBR file with GRPH part"},
    {1432, "Worksheet with FF 00 02 00 header, type S"},
    {1433, "Quattro Pro notebook (Novell storage)"},
    {1434, "Spreadsheet storage, class 0002B401"},
    {1435, "Lotus 1-2-3 worksheet, file version 1003"},
    {1436, "Microsoft Excel 4.0 worksheet (MacBinary)"},
    {1437, "Microsoft Excel 5.0 workbook (MacBinary)"},
    {1438, "Microsoft Excel 97 workbook"},
    {1439, "Microsoft Excel 3.0 workspace"},
    {1440, "Microsoft Excel 4.0 workbook"},
    {1441, "Microsoft Excel 4.0 workbook (MacBinary)"},
    {1442, "Microsoft Excel 4.0 workbook, other version byte"},
    {1443, "Lotus 1-2-3 worksheet, file version 1005"},
    {1444, "Quattro Pro notebook (PerfectOffice storage)"},
    {1445, "Quattro Pro 9 notebook"},
    {1446, "Microsoft Excel 2000 or later workbook"},
    {1500, "Windows bitmap (BMP)"},
    {1501, "TIFF image"},
    {1502, "PCX image"},
    {1503, "GIF image"},
    {1504, "Encapsulated PostScript with TIFF preview"},
    {1505, "Group 3 fax image (raw)"},
    {1506, "Macintosh PICT 2 image"},
    {1507, "WordPerfect Graphics 1.0 image (WPG)"},
    {1508, "Windows metafile, placeable"},
    {1509, "Graphic with 01 00 00 00 01 00 08 00 44 header"},
    {1510, "Macintosh PICT 1 image"},
    {1511, "Graphic with 53 4D header"},
    {1512, "Targa image (by extension)"},
    {1513, "GEM raster image (IMG)"},
    {1514, "OS/2 1.x bitmap (BMP core header)"},
    {1515, "Windows icon"},
    {1516, "Windows cursor"},
    {1517, "Graphic with 01 FF header"},
    {1518, "MacPaint image"},
    {1520, "Graphic with 57 4C header"},
    {1521, "CorelDRAW drawing (RIFF CDR, early version)"},
    {1522, "HP-GL plot file (by extension)"},
    {1523, "Graphic tagged HGB3"},
    {1524, "Graphic tagged Falc"},
    {1525, "Graphic tagged HGB1"},
    {1526, "Lotus DEBR graphic"},
    {1527, "WordPerfect Graphics 2.0 image (WPG)"},
    {1528, "Computer Graphics Metafile (CGM, binary)"},
    {1529, "Microsoft Excel 2.x chart"},
    {1530, "Microsoft Excel 3.0 chart"},
    {1531, "Microsoft Excel 4.0 chart"},
    {1532, "Drawing tagged C4CAD"},
    {1533, "Graphic with 09 06 00 44 header"},
    {1534, "Drawing tagged DOC with blank name (by extension JSH)"},
    {1535, "JPEG image"},
    {1536, "Microsoft Excel 5.0 chart"},
    {1537, "CorelDRAW 4 drawing"},
    {1538, "Microsoft PowerPoint 4.0 presentation"},
    {1539, "DCX multi-page PCX image"},
    {1540, "PowerPoint presentation, format 3, little-endian"},
    {1541, "CorelDRAW 5 drawing"},
    {1542, "Graphic with D3 A8 A8 header and 00000001"},
    {1543, "Microsoft PowerPoint 95 presentation"},
    {1544, "AutoCAD DXF drawing (text)"},
    {1545, "AutoCAD DXF drawing (binary)"},
    {1546, "AutoCAD DXB drawing"},
    {1547, "Lotus Freelance graphics"},
    {1548, "PowerPoint presentation, format 3, big-endian"},
    {1549, "Presentation storage, class 00044851"},
    {1550, "WordPerfect-family graphic, product code 0F"},
    {1551, "Bitmap with core header at offset 102"},
    {1552, "AutoCAD R11/R12 drawing (DWG, AC1009)"},
    {1553, "AutoCAD R13 drawing (DWG, AC1012)"},
    {1555, "PerfectOffice graphics storage"},
    {1556, "Graphics storage, class 402EFE60"},
    {1557, "PDF document"},
    {1558, "FrameMaker vector graphic"},
    {1559, "Sun raster image"},
    {1560, "AutoShade rendering slide"},
    {1561, "Graphic with 32-byte FF lead-in"},
    {1562, "PowerPoint presentation, format 4, little-endian"},
    {1563, "PowerPoint presentation, format 4, big-endian"},
    {1564, "Enhanced Windows metafile (EMF)"},
    {1565, "Graphic with FF FF header"},
    {1566, "PowerPoint 3 presentation (MacBinary)"},
    {1567, "PowerPoint 3 file (MacBinary type SLD3)"},
    {1568, "Graphic with DC FE header"},
    {1569, "IGES drawing"},
    {1570, "Graphic of tagged 02 records"},
    {1571, "X bitmap (XBM)"},
    {1572, "X pixmap (XPM)"},
    {1573, "Graphic tagged srcdocid"},
    {1574, "PNG image"},
    {1575, "X Window dump (XWD)"},
    {1576, "Corel binary metafile"},
    {1577, "Print file beginning with ESC *t1gW"},
    {1578, "Graphic with 01 12 or 01 0A header"},
    {1579, "Graphics storage, class 07343180"},
    {1580, "PostScript document"},
    {1581, "Microsoft PowerPoint 97 or later presentation"},
    {1582, "CorelDRAW 6 drawing"},
    {1583, "CorelDRAW 7 drawing"},
    {1585, "AutoCAD drawing (DWG, other AC10xx version)"},
    {1586, "Visio drawing, class 00021A11"},
    {1587, "AutoCAD R13c3/R14 drawing (DWG, AC1013 or AC1014)"},
    {1588, "Portable bitmap (PBM)"},
    {1589, "Portable graymap (PGM)"},
    {1590, "Portable pixmap (PPM)"},
    {1591, "Photoshop image (PSD)"},
    {1592, "Microsoft PowerPoint 95/97 dual-format presentation"},
    {1593, "Paint Shop Pro image"},
    {1594, "FlashPix image"},
    {1595, "Visio drawing, class 00021A12"},
    {1596, "CorelDRAW 8 drawing"},
    {1597, "Visio drawing, class 00021A13"},
    {1598, "CorelDRAW 9 drawing"},
    {1599, "JPEG image, progressive"},
    {1600, "Microsoft PowerPoint presentation without class ID"},
    {1601, "Graphic with records of types 8, 9 and 10"},
    {1602, "Windows bitmap (BMP), version 5 header"},
    {1603, "Wireless bitmap (WBMP)"},
    {1650, "WordPerfect-family file, product code 15"},
    {1651, "File with 00 01 90 81 8E 93 header, type 1 or 3"},
    {1652, "File with 00 01 90 81 8E 93 header, type 0"},
    {1700, "WAVE audio"},
    {1701, "AVI video"},
    {1702, "MIDI audio"},
    {1703, "Macromedia Shockwave movie (RIFX FGDM)"},
    {1704, "Shockwave Flash movie (SWF)"},
    {1705, "QuickTime movie"},
    {1800, "MS-DOS executable (MZ)"},
    {1801, "MS-DOS COM program (by extension)"},
    {1802, "ZIP archive"},
    {1803, "ZIP archive after other data (self-extracting)"},
    {1804, "ARC archive"},
    {1805, "Archive storage, class 59850400"},
    {1806, "Unix compress (.Z) file"},
    {1807, "tar archive"},
    {1808, "Archive with 32 5E 10 10 header"},
    {1809, "WordPerfect-family archive, type 1D"},
    {1810, "Archive with 50 C3 header"},
    {1811, "Archive with B2 97 E1 69 header"},
    {1812, "StuffIt archive"},
    {1813, "LHA archive"},
    {1814, "LHA archive after other data (self-extracting)"},
    {1815, "gzip compressed file"},
    {1999, "Unidentified"},
    {4022, "Plain text"},
    {5000, "Windows metafile (WMF)"},
    {5004, "Macintosh PICT 2 image without header"},
};

constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

constexpr bool SortedAndUnique() {
    for (size_t i = 1; i < kNameCount; ++i)
        if (kNames[i - 1].id >= kNames[i].id) return false;
    return true;
}

constexpr size_t Length(const char *s) {
    size_t n = 0;
    while (s[n] != '\0') ++n;
    return n;
}

// Printable ASCII only, so that every caller can show the name as it is.
constexpr bool PrintableAscii(const char *s) {
    for (size_t i = 0; s[i] != '\0'; ++i)
        if (s[i] < 0x20 || s[i] > 0x7E) return false;
    return true;
}

constexpr bool SameText(const char *a, const char *b) {
    size_t i = 0;
    while (a[i] != '\0' && a[i] == b[i]) ++i;
    return a[i] == b[i];
}

constexpr bool NamesWellFormed() {
    for (const FormatName &n : kNames) {
        size_t len = Length(n.name);
        if (len == 0 || len > kMaxNameLength || !PrintableAscii(n.name)) return false;
    }
    return true;
}

// Two formats with one name could not be told apart by a user.
constexpr bool NamesDistinct() {
    for (size_t i = 0; i < kNameCount; ++i)
        for (size_t j = i + 1; j < kNameCount; ++j)
            if (SameText(kNames[i].name, kNames[j].name)) return false;
    return true;
}

static_assert(kNameCount == kCatalogueSize, "one name for each ID of the catalogue");
static_assert(SortedAndUnique(), "names are sorted by ID, one per ID");
static_assert(NamesWellFormed(), "names are printable ASCII, 1 to 63 characters");
static_assert(NamesDistinct(), "no two IDs share a name");

}  // namespace

const char *DisplayName(uint16_t id) {
    size_t lo = 0, hi = kNameCount;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (kNames[mid].id < id) lo = mid + 1;
        else hi = mid;
    }
    return (lo < kNameCount && kNames[lo].id == id) ? kNames[lo].name : nullptr;
}

}  // namespace fihost

extern "C" IOERR UTGetString(uint32_t key, char *buffer, uint32_t size, uint32_t /*reserved*/) {
    if ((key & ~uint32_t{0xFFFF}) != fihost::kNameKeyBit || buffer == nullptr || size == 0) return -1;
    const char *name = fihost::DisplayName(static_cast<uint16_t>(key & 0xFFFF));
    if (name == nullptr) return -1;
    size_t len = std::strlen(name);
    if (len >= size) len = size - 1;
    std::memcpy(buffer, name, len);
    buffer[len] = '\0';
    return 0;
}
