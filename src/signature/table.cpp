// The signature table: one line per entry, in the order the driver tries them.
//
// Order decides: the first entry that answers a non-zero ID wins, so more
// specific tests stand before more general ones, and an entry that hands
// over to a checker may be followed by a plainer one that catches what the
// checker refuses. Entries that test the bytes at offset 65 (and data from
// 128 on) recognise files behind a 128-byte MacBinary header, whose type and
// creator codes stand at offset 65.
//
// The table is assembled at compile time; the static_asserts at the end hold
// it to the rules that the driver and the interpreter rely on.
#include "signature/table.h"

#include <array>

#include "signature/bytecode.h"
#include "signature/dispatch.h"
#include "signature/table_build.h"

namespace {

using namespace fisig;

// The number before each row is its position counted from 1, so the code below knows entry 87 as
// index 86. Where two rows fit the same file, the narrower stands first: entry 86 wants GERBILDOC3
// and answers 1058, entry 87 wants GERBILDOC and answers 1017. Swapped, the shorter text would
// take both and 1058 would not be reached. Entries 17 and 18 share a class ID, so 18 counts only
// when checker 1445 returns 0. Entry 138 takes whatever begins with FF and WPC, so it has to
// follow 53 to 66, 136 and 137.
constexpr Entry kEntries[] = {
    // Structured storages by class ID
    /*   1 */ E(CLSID("{00020906-0000-0000-C000-000000000046}"), CHECK(1146)),
    /*   2 */ E(CLSID("{00020900-0000-0000-C000-000000000046}"), ID(1082)),
    /*   3 */ E(CLSID("{00020810-0000-0000-C000-000000000046}"), ID(1424)),
    /*   4 */ E(CLSID("{00020811-0000-0000-C000-000000000046}"), ID(1536)),
    /*   5 */ E(CLSID("{00020820-0000-0000-C000-000000000046}"), CHECK(1446)),
    /*   6 */ E(CLSID("{00021302-0000-0000-C000-000000000046}"), ID(1093)),
    /*   7 */ E(CLSID("{00021303-0000-0000-C000-000000000046}"), ID(1220)),
    /*   8 */ E(CLSID("{00044851-0000-0000-C000-000000000046}"), ID(1549)),
    /*   9 */ E(CLSID("{EA7BAE70-FB3B-11CD-A903-00AA00510EA3}"), ID(1543)),
    /*  10 */ E(CLSID("{28CDDBC2-0AE2-11CE-A29A-00AA004A1A72}"), ID(1105)),
    /*  11 */ E(CLSID("{28CDDBC3-0AE2-11CE-A29A-00AA004A1A72}"), ID(1221)),
    /*  12 */ E(CLSID("{73FDDC80-AEA9-101A-98A7-00AA00374959}"), ID(1094)),
    /*  13 */ E(CLSID("{AAE68660-C718-11CE-8D9B-444553540000}"), ID(1107)),
    /*  14 */ E(CLSID("{519873FF-2DAD-0220-1937-0000929679CD}"), ID(1139)),
    /*  15 */ E(CLSID("{402EFE62-1999-101B-99AE-04021C007002}"), ID(1555)),
    /*  16 */ E(CLSID("{402EFE60-1999-101B-99AE-04021C007002}"), ID(1556)),
    /*  17 */ E(CLSID("{0002B400-0000-0000-C000-000000000046}"), CHECK(1445)),
    /*  18 */ E(CLSID("{0002B400-0000-0000-C000-000000000046}"), ID(1433)),
    /*  19 */ E(CLSID("{0002B401-0000-0000-C000-000000000046}"), ID(1434)),
    /*  20 */ E(CLSID("{07343180-3860-11CE-84B9-0000C0AA2756}"), ID(1579)),
    /*  21 */ E(CLSID("{64818D10-4F9B-11CF-86EA-00AA00B929E8}"), ID(1581)),
    /*  22 */ E(CLSID("{78597001-1D84-11CF-9713-0020AFD806F4}"), ID(1140)),
    /*  23 */ E(CLSID("{72FD3320-9A05-11CF-85A4-00A0C904DE5F}"), ID(1223)),
    /*  24 */ E(CLSID("{00021A11-0000-0000-C000-000000000046}"), ID(1586)),
    /*  25 */ E(CLSID("{00021A12-0000-0000-C000-000000000046}"), ID(1595)),
    /*  26 */ E(CLSID("{00021A13-0000-0000-C000-000000000046}"), ID(1597)),
    /*  27 */ E(CLSID("{56616700-C154-11CE-8553-00AA00A1F95B}"), ID(1594)),
    /*  28 */ E(CLSID("{00020D0B-0000-0000-C000-000000000046}"), ID(1143)),
    /*  29 */ E(CLSID("{59850400-6664-101B-B21C-00AA004BA90B}"), ID(1805)),
    /*  30 */ E(CLSID("{00000000-0000-0000-0000-000000000000}"), CHECK(1999)),

    // Word-processor documents with fixed headers, and a few presentation formats
    /*  31 */ E(REWIND, T("1"), X("BE 00 00 00 AB 00"), SEEK(96), X("00"), SEEK(116), X("00"), ID(1000)),
    /*  32 */ E(REWIND, T("1"), X("BE 00 00 00 AB 00"), SEEK(96), X("00"), SEEK(116), RANGE(1, 0x03, 0x07), ID(1001)),
    /*  33 */ E(REWIND, T("1"), X("BE 00 00 00 AB 00"), SEEK(96), X("00"), SEEK(116), RANGE(1, 0x08, 0x09), ID(1076)),
    /*  34 */ E(REWIND, X("DB DB 00 00 00 AB 00"), SEEK(116), RANGE(1, 0x08, 0x09), ID(1076)),
    /*  35 */ E(REWIND, X("DC A5"), EITHER(0x68, 0x69), X("00"), ID(1102)),
    /*  36 */ E(REWIND, X("DC A5"), T("e"), X("00 00"), ID(1102)),
    /*  37 */ E(REWIND, X("03 00 00 00 FF 00 00"), ID(1543)),
    /*  38 */ E(REWIND, EITHER(0x31, 0x32), X("BE 00 00 00 AB 00"), SEEK(96), NOT(0x00), SEEK(116), X("00"), ID(1047)),
    /*  39 */ E(REWIND, X("ED DE AD 0B 03 00 00 00"), ID(1540)),
    /*  40 */ E(REWIND, X("0B AD DE ED 00 00 00 03"), ID(1548)),
    /*  41 */ E(REWIND, X("ED DE AD 0B 04 00 00 00"), ID(1562)),
    /*  42 */ E(REWIND, X("0B AD DE ED 00 00 00 04"), ID(1563)),
    /*  43 */ E(REWIND, X("00"), SEEK(65), T("SLD3PPT3"), SEEK(128), X("0B AD DE ED 00 00 00 03"), ID(1566)),
    /*  44 */ E(REWIND, X("00"), SEEK(65), T("SLD3PPT3"), ID(1567)),
    /*  45 */ E(REWIND, X("01 FE 00"), ID(1048)),
    /*  46 */ E(REWIND, X("01 FE 01"), ID(1049)),
    /*  47 */ E(REWIND, X("01 FE"), SKIP(1), RANGE(1, 0x40, 0x5F), ID(1068)),
    /*  48 */ E(REWIND, X("1D"), T("}"), X("00 00"), T("P"), SEEK(125), T("}"), X("00 1D"), ID(1002)),
    /*  49 */ E(REWIND, X("1D"), T("}"), X("00 00"), T("U"), SEEK(125), T("}"), X("00 1D"), ID(1002)),
    /*  50 */ E(REWIND, X("1D"), T("}"), X("00 00 60"), SEEK(125), T("}"), X("00 1D"), ID(1050)),
    /*  51 */ E(REWIND, X("1D"), T("}"), X("00 00"), T("p"), SEEK(125), T("}"), X("00 1D"), ID(1067)),
    /*  52 */ E(REWIND, X("7F"), T(" WS2000"), X("FF"), T("1.00"), X("FF FF FF FF"), ID(1004)),
    /*  53 */ E(REWIND, X("FF"), T("WPC"), SKIP(4), T("%"), RANGE(1, 0x0A, 0x0E), X("01 00"), ID(1106)),
    /*  54 */ E(REWIND, X("FF"), T("WPC"), SKIP(8), NOT(0x00), ID(1078)),
    /*  55 */ E(REWIND, X("FF"), T("WPC"), SKIP(9), NOT(0x00), ID(1078)),
    /*  56 */ E(REWIND, X("FF"), T("WPC"), SKIP(4), X("01 0A 00 00"), SKIP(2), X("00 00"), ID(1005)),
    /*  57 */ E(REWIND, X("FF"), T("WPC"), SKIP(4), X("01 0A 00 01"), SKIP(2), X("00 00"), ID(1038)),
    /*  58 */ E(REWIND, X("FF"), T("WPC"), SKIP(4), X("01"), T(":"), X("00 01"), SKIP(2), X("00 00"), ID(1083)),
    /*  59 */ E(REWIND, X("FF"), T("WPC"), SKIP(4), X("01 0A 02 00"), ID(1075)),
    /*  60 */ E(REWIND, X("FF"), T("WPC"), SKIP(4), X("01 0A 02 01"), ID(1097)),
    /*  61 */ E(REWIND, X("FF"), T("WPC"), SKIP(4), X("01 0A 02"), RANGE(1, 0x02, 0x04), ID(1107)),
    /*  62 */ E(REWIND, X("FF"), T("WPC"), SKIP(4), X("15"), EITHER(0x0A, 0x0C), X("01"), ID(1650)),
    /*  63 */ E(REWIND, X("FF"), T("WPC"), SKIP(4), X("0F"), EITHER(0x0F, 0x10), X("01 00"), ID(1550)),
    /*  64 */ E(REWIND, X("FF"), T("WPC"), SKIP(4), X("01"), T(","), X("03"), ID(1080)),
    /*  65 */ E(REWIND, X("FF"), T("WPC"), SKIP(4), X("01"), T(","), X("02"), ID(1059)),
    /*  66 */ E(REWIND, X("FF"), T("WPC"), SKIP(5), X("1D 0B"), ID(1809)),
    /*  67 */ E(CHECK(1007)),
    /*  68 */ E(CHECK(1041)),

    // Drawing files and markup hand-overs
    /*  69 */ E(REWIND, T("AutoCAD Binary DXF"), X("0D 0A 1A 00"), ID(1545)),  // binary DXF drawing
    /*  70 */ E(REWIND, T("AutoCAD DXB 1.0"), X("0D 0A 1A 00"), ID(1546)),  // DXB drawing
    /*  71 */ E(CHECK(1544)),
    /*  72 */ E(REWIND, T("AC1009"), ID(1552)),  // DWG drawing
    /*  73 */ E(REWIND, T("AC1012"), ID(1553)),  // DWG drawing
    /*  74 */ E(REWIND, T("AC101"), EITHER(0x33, 0x34), ID(1587)),  // DWG drawing
    /*  75 */ E(CHECK(1101)),
    /*  76 */ E(CHECK(1150)),
    /*  77 */ E(CHECK(1601)),

    // More word-processor documents
    /*  78 */ E(REWIND, X("00 05 E1 03 00 00"), RANGE(1, 0x09, 0x24), X("E2 05 00"), ID(1008)),
    /*  79 */ E(REWIND, X("1A"), T("S"), SKIP(2), X("03 00"), ID(1011)),
    /*  80 */ E(SEEK(640), X("06"), T("WRD PC"), SKIP(2), T("2.00"), ID(1013)),
    /*  81 */ E(SEEK(640), X("06"), T("TYPE 2"), SKIP(2), T("2.00"), ID(1013)),
    /*  82 */ E(SEEK(640), X("06"), T("WRD PC"), ID(1012)),
    /*  83 */ E(SEEK(640), X("06"), T("IBM   "), ID(1016)),
    /*  84 */ E(SEEK(640), X("06"), T("TYPE 3"), ID(1014)),
    /*  85 */ E(SEEK(640), X("06"), T("TYPE 4"), ID(1015)),
    /*  86 */ E(SEEK(8), X("0C"), T("GERBILDOC3"), ID(1058)),
    /*  87 */ E(SEEK(8), X("0C"), T("GERBILDOC"), ID(1017)),
    /*  88 */ E(REWIND, RANGE(1, 0x34, 0x36), T(".0"), SEEK(512), X("B3"), SEEK(1024), X("B3"), SEEK(1536), X("B3"), ID(1051)),
    /*  89 */ E(REWIND, X("00"), SEEK(65), T("WPD0SSIW"), ID(1035)),
    /*  90 */ E(REWIND, X("00"), SEEK(65), T("WPD1WPC2"), ID(1059)),
    /*  91 */ E(REWIND, X("00"), SEEK(65), T("AWWPPSI2"), ID(1060)),
    /*  92 */ E(REWIND, X("00 00 00"), RANGE(1, 0x00, 0x08), SEEK(12), X("00 00 00 00 00 01"), ID(1060)),
    /*  93 */ E(REWIND, X("00"), SEEK(65), T("AWDBPSI2"), ID(1215)),
    /*  94 */ E(REWIND, X("00 00 00"), RANGE(1, 0x00, 0x08), SEEK(16), X("00 02"), ID(1215)),
    /*  95 */ E(REWIND, X("00"), SEEK(65), T("AWSSPSI2"), ID(1417)),
    /*  96 */ E(REWIND, X("00 00 00"), RANGE(1, 0x00, 0x08), SEEK(16), X("00 03"), ID(1417)),
    /*  97 */ E(REWIND, T("{"), X("5C"), EITHER(0x72, 0x52), EITHER(0x74, 0x54), EITHER(0x66, 0x46), T("1"), X("5C"), EITHER(0x6A, 0x4A), EITHER(0x69, 0x49), EITHER(0x73, 0x53), ID(1091)),  // RTF
    /*  98 */ E(REWIND, T("{"), X("5C"), EITHER(0x72, 0x52), EITHER(0x74, 0x54), EITHER(0x66, 0x46), ID(1028)),  // RTF
    /*  99 */ E(REWIND, T("{"), X("5C"), EITHER(0x70, 0x50), EITHER(0x77, 0x57), EITHER(0x64, 0x44), RANGE(1, 0x31, 0x33), ID(1144)),
    /* 100 */ E(REWIND, X("FE"), T("4"), SEEK(120), X("00 00 01 00"), ID(1029)),
    /* 101 */ E(REWIND, X("FE"), T("7"), X("00"), T("#"), SEEK(20), X("00 00"), EITHER(0x01, 0x02), X("00"), ID(1073)),
    /* 102 */ E(REWIND, SEEK(65), T("WDBNMSWD"), SEEK(128), X("FE"), T("7"), X("00"), T("#"), SEEK(148), X("00 00"), EITHER(0x01, 0x02), X("00"), ID(1073)),
    /* 103 */ E(REWIND, X("FE"), T("7"), SEEK(20), X("00 00"), ID(1030)),
    /* 104 */ E(REWIND, X("00"), SEEK(65), T("WDBNMSWD"), SEEK(128), X("FE"), T("7"), SEEK(148), X("00 00 01 00"), ID(1030)),
    /* 105 */ E(REWIND, X("9B A5"), SEEK(18), X("00 00 00 00 00 00"), ID(1054)),
    /* 106 */ E(REWIND, X("DB A5"), T("-"), X("00"), ID(1065)),
    /* 107 */ E(REWIND, X("DC A5"), RANGE(1, 0x60, 0x65), X("00"), T("-"), X("C0"), ID(1082)),
    /* 108 */ E(REWIND, X("00"), SEEK(65), T("W6BNMSWD"), ID(1125)),
    /* 109 */ E(EXT("PWP"), REWIND, T("[ver]"), X("0D 0A"), ID(1061)),
    /* 110 */ E(REWIND, T("[ver]"), X("0D 0A"), ID(1057)),
    /* 111 */ E(REWIND, T("[encrypt]"), X("0D 0A"), ID(1057)),
    /* 112 */ E(REWIND, T("WordPro"), SKIP(2), X("00 00 00 00 00 00 00"), CHECK(1108)),
    /* 113 */ E(REWIND, T("# VE # 4.00"), ID(1062)),
    /* 114 */ E(REWIND, T("# VV # 5.00"), ID(1064)),
    /* 115 */ E(REWIND, T("FFFFIIII"), RANGE(1, 0x00, 0x02), ID(1066)),
    /* 116 */ E(REWIND, T("FFFFIIII"), X("08"), ID(1079)),
    /* 117 */ E(REWIND, T("FFFFIIII"), NOTRANGE16(1, 0x0000, 0x0006), ID(1069)),
    /* 118 */ E(REWIND, T("Z"), X("00"), SEEK(92), X("C9 00"), SEEK(296), X("C9 00"), ID(1031)),
    /* 119 */ E(SEEK(92), X("1C"), SEEK(295), X("1D"), SEEK(498), X("05 81"), ID(1037)),
    /* 120 */ E(REWIND, X("00"), T("."), X("00"), T("."), SEEK(135), X("06 12 01 00"), ID(1032)),
    /* 121 */ E(REWIND, X("00"), SEEK(65), T("MW2DMWII"), ID(1032)),
    /* 122 */ E(REWIND, T("S"), X("04 02 01"), CHECK(1010)),
    /* 123 */ E(REWIND, X("1A 08"), ID(1804)),

    // Graphics and presentation files
    /* 124 */ E(REWIND, T("II*"), X("00"), ID(1501)),  // TIFF, little-endian
    /* 125 */ E(REWIND, T("MM"), X("00"), T("*"), ID(1501)),  // TIFF, big-endian
    /* 126 */ E(REWIND, T("BM"), SEEK(14), T("("), X("00 00 00"), ID(1500)),  // Windows bitmap with a 40-byte info header
    /* 127 */ E(REWIND, T("BM"), SEEK(14), T("|"), X("00 00 00"), ID(1602)),  // Windows bitmap with a 124-byte info header
    /* 128 */ E(REWIND, X("FF D8 FF"), RANGE(1, 0xDB, 0xFE), CHECK(1535)),  // JPEG
    /* 129 */ E(REWIND, SEEK(65), T("JPEG8BIM"), SEEK(128), X("FF D8 FF"), RANGE(1, 0xDB, 0xEE), ID(1535)),  // JPEG
    /* 130 */ E(REWIND, T("BM"), SEEK(14), X("0C 00 00 00"), ID(1514)),  // bitmap with a 12-byte core header
    /* 131 */ E(REWIND, SEEK(102), T("BM"), SEEK(116), X("0C 00 00 00"), ID(1551)),
    /* 132 */ E(CHECK(1515)),
    /* 133 */ E(REWIND, T("GIF8"), EITHER(0x37, 0x39), ID(1503)),  // GIF
    /* 134 */ E(CHECK(1504)),
    /* 135 */ E(CHECK(1580)),
    /* 136 */ E(REWIND, X("FF"), T("WPC"), SKIP(4), X("01 16 02"), ID(1527)),
    /* 137 */ E(REWIND, X("FF"), T("WPC"), SKIP(4), X("01 16"), ID(1507)),
    /* 138 */ E(REWIND, X("FF"), T("WPC"), ID(1095)),
    /* 139 */ E(SEEK(10), X("00 11 02 FF 0C 00"), ID(5004)),
    /* 140 */ E(SEEK(522), X("00 11 02 FF 0C 00"), ID(1506)),
    /* 141 */ E(SEEK(507), X("00 00 00 00 00"), SEEK(522), X("11 01"), ID(1510)),
    /* 142 */ E(REWIND, X("01 00 00 00 01 00 08 00"), T("D"), X("00 00 00 00 0C 7F 09 06"), ID(1509)),
    /* 143 */ E(REWIND, T("SM"), RANGE(2, 0x00, 0x1F), ID(1511)),
    /* 144 */ E(REWIND, X("D7 CD C6 9A"), ID(1508)),  // placeable Windows metafile
    /* 145 */ E(REWIND, X("01 00 09 00 00"), RANGE(1, 0x01, 0x03), ID(5000)),  // Windows metafile
    /* 146 */ E(REWIND, SKIP(2), X("D3 A8 A8 00 00 00"), T("00000001"), ID(1542)),
    /* 147 */ E(REWIND, SEEK(40), T(" EMF"), ID(1564)),  // enhanced metafile
    /* 148 */ E(REWIND, X("01 FF"), EITHER(0x01, 0x02), X("04 03"), ID(1517)),
    /* 149 */ E(REWIND, SKIP(1), T("MakerVector"), ID(1558)),
    /* 150 */ E(REWIND, T("Paint Shop Pro Image File"), X("0A 1A"), ID(1593)),
    /* 151 */ E(REWIND, T("<MIFFile 3.00>"), ID(1129)),  // MIF document
    /* 152 */ E(REWIND, T("<MIFFile Jp 3.00>"), ID(1135)),  // MIF document
    /* 153 */ E(REWIND, T("<MIFFile 4.00>"), ID(1130)),  // MIF document
    /* 154 */ E(REWIND, T("<MIFFile Jp 4.00>"), ID(1136)),  // MIF document
    /* 155 */ E(REWIND, T("<MIFFile 5.00>"), ID(1131)),  // MIF document
    /* 156 */ E(REWIND, T("<MIFFile Jp 5.00>"), ID(1137)),  // MIF document
    /* 157 */ E(REWIND, T("<MIFFile 5.50>"), ID(1138)),  // MIF document
    /* 158 */ E(EXT("TGA"), ID(1512)),
    /* 159 */ E(EXT("PGL"), ID(1522)),
    /* 160 */ E(EXT("HPG"), ID(1522)),
    /* 161 */ E(EXT("HGL"), ID(1522)),
    /* 162 */ E(REWIND, T("HGB3"), X("00 00"), ID(1523)),
    /* 163 */ E(REWIND, T("HGB1"), X("00 00"), ID(1525)),
    /* 164 */ E(REWIND, T("Falc"), X("00 00"), ID(1524)),
    /* 165 */ E(REWIND, X("DC FE D2 01"), ID(1568)),
    /* 166 */ E(REWIND, X("DC FE 18 02"), ID(1568)),
    /* 167 */ E(REWIND, X("00 01"), SKIP(2), T("DEBR"), SKIP(2), X("04 00 01 00"), SKIP(12), T("123G"), ID(1430)),
    /* 168 */ E(REWIND, X("00 01"), SKIP(2), T("DEBR"), SKIP(2), X("04 00 01 00"), SKIP(12), T("GRPH"), ID(1431)),
    /* 169 */ E(REWIND, X("00 01"), SKIP(2), T("DEBR"), SKIP(2), X("04 00 01 00"), ID(1526)),
    /* 170 */ E(REWIND, X("00 01"), SKIP(2), T("FREELANCE"), ID(1547)),
    /* 171 */ E(EXT("IMG"), REWIND, X("00"), EITHER(0x01, 0x00), X("00"), EITHER(0x08, 0x09), ID(1513)),
    /* 172 */ E(EXT("WBM"), REWIND, X("00 00"), ID(1603)),
    /* 173 */ E(REWIND, T("RIFF"), SKIP(4), T("CDR9"), ID(1598)),
    /* 174 */ E(REWIND, T("RIFF"), SKIP(4), T("CDR8"), ID(1596)),
    /* 175 */ E(REWIND, T("RIFF"), SKIP(4), T("CDR7"), ID(1583)),
    /* 176 */ E(REWIND, T("RIFF"), SKIP(4), T("CDR6"), ID(1582)),
    /* 177 */ E(REWIND, T("RIFF"), SKIP(4), T("CDR5"), ID(1541)),
    /* 178 */ E(REWIND, T("RIFF"), SKIP(4), T("CDR4"), ID(1537)),
    /* 179 */ E(REWIND, T("RIFF"), SKIP(4), T("CDR "), ID(1521)),
    /* 180 */ E(REWIND, T("WL"), RANGE(1, 0x66, 0xCA), X("00"), ID(1520)),
    /* 181 */ E(REWIND, T("%PDF-"), SKIP(1), T("."), ID(1557)),  // PDF
    /* 182 */ E(REWIND, SKIP(128), T("%PDF-"), SKIP(1), T("."), ID(1557)),  // PDF after a 128-byte prefix
    /* 183 */ E(REWIND, T("Y"), X("A6"), T("j"), X("95"), ID(1559)),  // Sun raster image
    /* 184 */ E(REWIND, EITHER(0x41, 0x61), EITHER(0x55, 0x75), EITHER(0x54, 0x74), EITHER(0x4F, 0x6F), EITHER(0x53, 0x73), EITHER(0x48, 0x68), EITHER(0x41, 0x61), EITHER(0x44, 0x64), EITHER(0x45, 0x65), T(" "), EITHER(0x52, 0x72), EITHER(0x45, 0x65), EITHER(0x4E, 0x6E), EITHER(0x44, 0x64), EITHER(0x45, 0x65), EITHER(0x52, 0x72), EITHER(0x49, 0x69), EITHER(0x4E, 0x6E), EITHER(0x47, 0x67), T(" "), EITHER(0x53, 0x73), EITHER(0x4C, 0x6C), EITHER(0x49, 0x69), EITHER(0x44, 0x64), EITHER(0x45, 0x65), ID(1560)),
    /* 185 */ E(REWIND, REP(32, 0xFF), NOT(0xFF), ID(1561)),

    // Multimedia files and graphics hand-overs
    /* 186 */ E(REWIND, T("RIFF"), SKIP(4), T("WAVE"), ID(1700)),  // RIFF WAVE audio
    /* 187 */ E(REWIND, T("RIFF"), SKIP(4), T("AVI "), ID(1701)),  // RIFF AVI video
    /* 188 */ E(REWIND, T("MThd"), X("00 00 00 06"), SKIP(6), T("MTrk"), ID(1702)),  // standard MIDI file
    /* 189 */ E(REWIND, T("srcdocid:"), ID(1573)),
    /* 190 */ E(REWIND, T("FWS"), X("01"), ID(1704)),  // SWF movie
    /* 191 */ E(REWIND, T("RIFX"), SKIP(4), T("FGDMFver"), ID(1703)),
    /* 192 */ E(REWIND, X("89"), T("PNG"), X("0D 0A 1A 0A"), ID(1574)),  // PNG
    /* 193 */ E(REWIND, SKIP(12), T("cont"), SEEK(20), T("{Corel Binary Meta File}"), REP(8, 0x00), ID(1576)),
    /* 194 */ E(REWIND, X("1B"), T("*t1gW"), ID(1577)),
    /* 195 */ E(REWIND, X("01 12"), SKIP(1), X("04"), ID(1578)),
    /* 196 */ E(REWIND, X("01 0A"), SKIP(1), X("02"), ID(1578)),
    /* 197 */ E(CHECK(1569)),
    /* 198 */ E(CHECK(1705)),
    /* 199 */ E(CHECK(1570)),
    /* 200 */ E(CHECK(1571)),
    /* 201 */ E(CHECK(1572)),
    /* 202 */ E(CHECK(1575)),

    // Archives and executables
    /* 203 */ E(REWIND, T("SIT!"), SKIP(6), T("rLau"), ID(1812)),  // StuffIt archive
    /* 204 */ E(SEEK(65), T("SIT!SIT!"), ID(1812)),
    /* 205 */ E(SEEK(65), T("SITDSIT!"), ID(1812)),
    /* 206 */ E(SEEK(2), T("-l"), SKIP(2), T("-"), SEEK(20), RANGE(1, 0x00, 0x02), ID(1813)),  // LHA archive
    /* 207 */ E(CHECK(1814)),
    /* 208 */ E(REWIND, T("PK"), X("03 04"), ID(1802)),  // ZIP archive
    /* 209 */ E(REWIND, T("PK"), X("07 08"), T("PK"), X("03 04"), ID(1802)),  // ZIP archive
    /* 210 */ E(CHECK(1803)),
    /* 211 */ E(REWIND, T("MZ"), ID(1800)),  // MZ executable
    /* 212 */ E(EXT("COM"), ID(1801)),

    // Word-processor documents
    /* 213 */ E(REWIND, X("80 00 00 09"), T(" "), X("00"), T("O{J]"), X("02"), ID(1009)),
    /* 214 */ E(REWIND, X("80 00 00 09"), T(" "), X("00"), T("O{J]"), X("18"), SEEK(27), X("00"), ID(1036)),
    /* 215 */ E(REWIND, X("80 00 00 09"), T(" "), X("00"), T("O{J]"), X("18"), SEEK(27), NOT(0x00), ID(1053)),
    /* 216 */ E(REWIND, T("TBWP"), X("00"), ID(1040)),
    /* 217 */ E(REWIND, T("TBTX"), X("00"), ID(1040)),

    // Databases and spreadsheets
    /* 218 */ E(REWIND, SKIP(6), X("ED FB"), SKIP(2), EITHER(0x00, 0x01), SKIP(1), NOTRANGE16(1, 0x0000, 0x00C8), ID(1203)),
    /* 219 */ E(REWIND, T("S"), X("04 03"), T("1"), X("E0 03"), ID(1200)),
    /* 220 */ E(REWIND, T("S"), X("04 01 01 14"), ID(1404)),
    /* 221 */ E(REWIND, X("00 00 02 00 04 04 05"), T("T"), X("02 00 00 00"), ID(1407)),
    /* 222 */ E(REWIND, X("00 00 02 00 04 04 05"), T("T"), X("02 00"), SKIP(1), RANGE(1, 0x44, 0x47), ID(1418)),
    /* 223 */ E(REWIND, X("FF 00 02 00 04 04 05"), T("T"), X("02 00"), SKIP(1), EITHER(0x4E, 0x4D), ID(1426)),
    /* 224 */ E(REWIND, X("FF 00 02 00 04 04 05"), T("T"), X("02 00"), SKIP(1), T("S"), ID(1432)),
    /* 225 */ E(REWIND, T(" T"), X("02 00 00 00 05"), T("T"), X("02 00"), SKIP(1), RANGE(1, 0x44, 0x47), ID(1216)),
    /* 226 */ E(REWIND, X("00 00 02 00 04 04 F3 00 02 00"), EITHER(0x00, 0xFF), EITHER(0x00, 0xFF), ID(1408)),
    /* 227 */ E(REWIND, X("00 00 02 00 04 04"), ID(1401)),
    /* 228 */ E(REWIND, X("00 00 02 00 06 04"), ID(1402)),
    /* 229 */ E(REWIND, X("00 00 1A 00 00 10"), ID(1403)),
    /* 230 */ E(REWIND, X("00 00 1A 00 02 10"), ID(1421)),
    /* 231 */ E(REWIND, X("00 00 1A 00 03 10"), ID(1435)),
    /* 232 */ E(REWIND, X("00 00 1A 00 05 10"), ID(1443)),
    /* 233 */ E(REWIND, X("00 00 02 00 05 04"), ID(1400)),
    /* 234 */ E(REWIND, X("00 01 90 81 8E 93"), SEEK(26), EITHER(0x01, 0x03), ID(1651)),
    /* 235 */ E(REWIND, X("00 01 90 81 8E 93"), SEEK(26), X("00"), ID(1652)),
    /* 236 */ E(REWIND, X("00 00 02 00"), RANGE(1, 0x07, 0x09), X("22"), ID(1409)),
    /* 237 */ E(REWIND, X("00 00 02 00 01 10"), ID(1420)),
    /* 238 */ E(REWIND, X("00 00 02 00 02 10"), ID(1429)),
    /* 239 */ E(REWIND, X("00 00 02 00"), T(" Q"), ID(1411)),
    /* 240 */ E(REWIND, X("00 00 02 00"), T("!Q"), ID(1428)),
    /* 241 */ E(REWIND, X("00 00 02 00 01 11"), ID(1422)),
    /* 242 */ E(REWIND, X("00 00 02 00 0B 0A"), ID(1412)),
    /* 243 */ E(REWIND, T("SuperCalc90b"), X("02 04"), ID(1410)),
    /* 244 */ E(REWIND, X("06 00 0C 00"), T("Dolph 1.0"), ID(1413)),
    /* 245 */ E(REWIND, REP(8, 0x00), X("0C"), T("JED"), ID(1414)),
    /* 246 */ E(SEEK(8), X("0C"), T("GERBILDB"), ID(1214)),
    /* 247 */ E(REWIND, X("09 00 04 00"), SKIP(1), X("00 10 00"), ID(1405)),
    /* 248 */ E(REWIND, X("09 08 08 00"), ID(1424)),
    /* 249 */ E(REWIND, X("0C EF"), T("MP"), RANGE(1, 0x90, 0xA4), X("01"), ID(1425)),
    /* 250 */ E(REWIND, X("09 00 04 00"), EITHER(0x40, 0x42), X("01 10 00"), ID(1405)),
    /* 251 */ E(REWIND, X("09 02"), NOT(0x00), X("00"), RANGE(1, 0x00, 0x04), X("00 10 00"), ID(1415)),
    /* 252 */ E(REWIND, X("09 02"), NOT(0x00), X("00"), RANGE(1, 0x00, 0x04), X("00 00 01"), ID(1439)),
    /* 253 */ E(REWIND, X("09 04"), NOT(0x00), X("00"), RANGE(1, 0x00, 0x04), X("00 10 00"), ID(1419)),
    /* 254 */ E(REWIND, X("09 04"), NOT(0x00), X("00"), RANGE(1, 0x00, 0x04), X("00 00 01"), ID(1440)),
    /* 255 */ E(REWIND, X("09 00"), EITHER(0x06, 0x04), X("00"), EITHER(0x02, 0x00), X("00"), T(" "), X("00"), ID(1529)),
    /* 256 */ E(REWIND, X("09 02"), NOT(0x00), X("00 00 00"), T(" "), X("00"), ID(1530)),
    /* 257 */ E(REWIND, X("09 04 06 00"), SKIP(2), T(" "), X("00"), ID(1531)),
    /* 258 */ E(REWIND, X("00"), SEEK(65), T("XLS4XCEL"), SEEK(128), X("09 04"), NOT(0x00), X("00"), RANGE(1, 0x00, 0x04), X("00 10 00"), ID(1436)),
    /* 259 */ E(REWIND, X("09 04"), NOT(0x00), X("00"), RANGE(1, 0x00, 0x04), RANGE(1, 0x00, 0x04), X("00 01"), ID(1442)),
    /* 260 */ E(REWIND, X("00"), SEEK(65), T("BINAXCEL"), SEEK(128), X("09 04"), NOT(0x00), X("00"), RANGE(1, 0x00, 0x04), RANGE(1, 0x00, 0x04), X("00 01"), ID(1441)),
    /* 261 */ E(REWIND, X("00"), SEEK(65), T("XLS5XCEL"), ID(1437)),

    // Documents and databases
    /* 262 */ E(REWIND, T("*R1"), X("0D 0A"), ID(1044)),
    /* 263 */ E(REWIND, T("*R2"), X("0D 0A"), ID(1045)),
    /* 264 */ E(REWIND, X("81 CD AB"), SKIP(2), RANGE(1, 0x40, 0x46), ID(1074)),
    /* 265 */ E(REWIND, X("81 CD AB"), ID(1046)),
    /* 266 */ E(REWIND, X("02 CD AB"), ID(1406)),
    /* 267 */ E(REWIND, T("PCF:dB;"), ID(1043)),
    /* 268 */ E(REWIND, T("PCF+3;"), ID(1043)),
    /* 269 */ E(REWIND, T(" T"), X("02 00 00 00 05"), T("T"), X("02 00 00 00"), ID(1204)),
    /* 270 */ E(REWIND, X("17 00"), SEEK(31), RANGE(5, 0x01, 0x02), ID(1205)),
    /* 271 */ E(REWIND, X("00 00 02 00"), CHECK(1416)),
    /* 272 */ E(REWIND, T("SYMANTEC TOUCHBA"), ID(1208)),
    /* 273 */ E(SEEK(1029), X("00"), T("Rich"), SKIP(1), X("00"), ID(1218)),
    /* 274 */ E(REWIND, X("00 01 00 00"), T("Standard Jet DB"), ID(1222)),  // Jet database
    /* 275 */ E(SEEK(4), T("Reflex2"), ID(1209)),
    /* 276 */ E(SEEK(8), X("00 00 02 00 00 80"), SKIP(6), X("00 07"), ID(1219)),

    // Documents, drawings and page-layout files
    /* 277 */ E(REWIND, T("DOC"), X("00 00 00 00 00"), T("        "), X("00 00 02 00"), ID(1085)),
    /* 278 */ E(REWIND, T("DOC"), X("00 00 00 00 00"), T("        "), X("00 00 03 00"), ID(1085)),
    /* 279 */ E(REWIND, X("94 A6"), T("."), X("00"), ID(1087)),
    /* 280 */ E(REWIND, X("91 A6 22 00"), ID(1086)),
    /* 281 */ E(REWIND, X("00"), T("M"), X("01 02"), ID(1089)),
    /* 282 */ E(REWIND, X("1A"), T("M"), X("02 01"), ID(1088)),
    /* 283 */ E(EXT("JSH"), REWIND, T("DOC"), X("00 00 00 00 00"), T("        "), ID(1534)),
    /* 284 */ E(REWIND, X("09 06 00"), T("D"), ID(1533)),
    /* 285 */ E(REWIND, T("C4CAD"), ID(1532)),
    /* 286 */ E(REWIND, X("00 00 00 00"), SKIP(2), X("02 0A"), SEEK(90), X("00"), SEEK(512), X("06"), ID(1081)),
    /* 287 */ E(REWIND, T(".** "), EITHER(0x31, 0x32), ID(1092)),
    /* 288 */ E(REWIND, X("01 C2"), SEEK(1312), X("FF FF"), ID(1423)),
    /* 289 */ E(REWIND, T("<!OPS, Version = "), SKIP(1), T("."), SKIP(1), T(">"), ID(1128)),
    /* 290 */ E(REWIND, T("<!OPS, Version = "), SKIP(1), T("."), SKIP(1), EITHER(0x20, 0x2C), ID(1134)),

    // Late entries: hand-overs and short signatures
    /* 291 */ E(CHECK(1141)),
    /* 292 */ E(REWIND, X("B1"), T("h"), X("DE"), T(":"), ID(1539)),
    /* 293 */ E(CHECK(1206)),
    /* 294 */ E(REWIND, X("0A"), RANGE(1, 0x00, 0x05), EITHER(0x00, 0x01), RANGE(1, 0x01, 0x08), SEEK(65), RANGE(1, 0x01, 0x04), ID(1502)),  // PCX image
    /* 295 */ E(CHECK(1588)),
    /* 296 */ E(REWIND, T("8BPS"), ID(1591)),  // Photoshop image
    /* 297 */ E(CHECK(1518)),
    /* 298 */ E(REWIND, X("00"), SEEK(65), T("PNTG"), ID(1518)),
    /* 299 */ E(CHECK(1201)),
    /* 300 */ E(REWIND, X("9D"), T("From:"), ID(1023)),
    /* 301 */ E(CHECK(1034)),
    /* 302 */ E(CHECK(1018)),
    /* 303 */ E(REWIND, T("t"), X("00"), SEEK(118), X("40 00"), CHECK(1021)),
    /* 304 */ E(SEEK(118), T("|N"), CHECK(1077)),
    /* 305 */ E(CHECK(1025)),
    /* 306 */ E(CHECK(1212)),
    /* 307 */ E(REWIND, T("P"), X("C3"), ID(1810)),
    /* 308 */ E(CHECK(1505)),
    /* 309 */ E(REWIND, X("9B"), T("11h"), ID(1098)),
    /* 310 */ E(REWIND, X("1B"), T("[11h"), ID(1098)),
    /* 311 */ E(REWIND, T("2^"), X("10 10"), ID(1808)),
    /* 312 */ E(REWIND, X("B2 97 E1"), T("i"), ID(1811)),
    /* 313 */ E(REWIND, T("HB"), X("D1 07"), ID(1124)),
    /* 314 */ E(REWIND, X("FF FF"), SKIP(5), EITHER(0x00, 0x02), ID(1565)),
    /* 315 */ E(CHECK(1528)),
    /* 316 */ E(CHECK(1807)),
    /* 317 */ E(REWIND, X("1F 9D"), RANGE(1, 0x09, 0x10), ID(1806)),  // compress (.Z) archive
    /* 318 */ E(REWIND, X("1F 9D"), RANGE(1, 0x89, 0x90), ID(1806)),  // compress (.Z) archive
    /* 319 */ E(REWIND, X("1F 8B"), ID(1815)),  // gzip
    /* 320 */ E(CHECK(1023)),
    /* 321 */ E(REWIND, T("AC10"), RANGE(1, 0x30, 0x31), RANGE(1, 0x30, 0x39), ID(1585)),  // DWG drawing
    /* 322 */ E(CHECK(1132)),
    /* 323 */ E(SEEKEND(-7), T("0"), X("02 FE FC FE 01 00"), ID(1063)),
    /* 324 */ E(CHECK(1003)),
    /* 325 */ E(CHECK(1020)),
    /* 326 */ E(CHECK(1019)),
    /* 327 */ E(EXT("RBF"), CHECK(1210)),
    /* 328 */ E(EXT("RBF"), CHECK(1213)),
};

// Taken from the array itself, so it follows when a row is added or removed. The arrays of starts,
// heads and lone checkers below are sized by it and share its index: element i of each belongs to
// kEntries[i].
constexpr size_t kEntryCount = sizeof(kEntries) / sizeof(kEntries[0]);

// ---------------------------------------------------------------------------
// Invariants (the rules every table keeps are in table_build.h)

// The CHECK instructions name exactly the checkers of the dispatch, each once.
constexpr bool ChecksMatchDispatch() {
    // Three tests together make the match exact: each CHECK has a row in the dispatch, no ID is
    // used twice, and there are as many CHECKs as rows. As the dispatch IDs are distinct, a row
    // that no entry names would leave this count short.
    size_t checks = 0;
    for (const Entry &e : kEntries) {
        // 0 stands for an entry without a CHECK. It cannot be mistaken for a checker, because the
        // lowest ID in the dispatch is 1003.
        uint16_t id = CheckerOf(e);
        if (id == 0) continue;
        ++checks;
        // FIRunChecker answers 0 for an ID without a checker, so at run time a mistyped ID would
        // look like a file that did not match. Here it stops the build instead.
        if (!HasChecker(id)) return false;
        size_t uses = 0;
        // The comparison adds 0 or 1. The loop also meets the entry e itself, so an ID that is
        // used once gives 1 and not 0.
        for (const Entry &other : kEntries) uses += CheckerOf(other) == id;
        // Needed beside the total: if one ID stood in two rows and another were left out, the
        // count of CHECKs would still come to 46.
        if (uses != 1) return false;
    }
    // kCheckerCount comes from dispatch.h and is 46: the 34 entries that are a CHECK and nothing
    // else, and 12 that test something first, such as entry 122, which wants four bytes before it
    // hands over to checker 1010.
    return checks == kCheckerCount;
}

// Adding or dropping a row means changing this number as well, so a line lost or doubled by
// accident shows up in the build. The row numbers in the comments are not checked by anything and
// have to be kept in step by hand.
static_assert(kEntryCount == 328, "the table holds 328 entries");
// FIMatchSignature is given no program length. It stops only at a failed test, an ID, a CHECK or
// an end code, so an entry cut off inside an instruction would have the bytes that follow it read
// as operands.
static_assert(AllEntriesSound(kEntries), "every entry is whole instructions ending with ID or CHECK, without FF E0/E1");
// A new checker takes both a row in dispatch.h and one CHECK in this table; doing only one of the
// two fails here. An entry that wants a checker already in use cannot name it a second time and
// has to be merged with the first.
static_assert(ChecksMatchDispatch(), "CHECK IDs are exactly the dispatch's, each once");

// ---------------------------------------------------------------------------
// Assembly

constexpr size_t kTableSize = TableSize(kEntries);
// Joins all programs into one constant byte array during compilation, so nothing is assembled when
// the program starts. TableSize has to run first, because the length of a std::array is part of
// its type.
constexpr std::array<uint8_t, kTableSize> kTable = Assemble<kTableSize>(kEntries);
// The starts below are uint16_t. In a table longer than 65535 bytes a late entry's offset would no
// longer fit, and a cut-off value would point into some other entry.
static_assert(kTableSize <= 0xFFFF, "entry offsets fit 16 bits");
// Element i is the offset at which entry i begins in kTable. Both are derived from the same
// kEntries, so reordering rows moves bytes and starts together.
constexpr std::array<uint16_t, kEntryCount> kEntryStarts = EntryStarts(kEntries);
// Every CHECK names a checker of the dispatch (ChecksMatchDispatch).
constexpr std::array<FIEntryHead, kEntryCount> WithCheckerStarts(std::array<FIEntryHead, kEntryCount> heads) {
    // Stores ReaderStart as its number: the checker of entry 67, 1007, is kPlacesIt and gives 1,
    // and that of entry 197, 1569, is kLeavesIt and gives 2. No lone CHECK gives 0, since the two
    // kWhereItStands checkers, 1416 and 1535, stand behind byte tests in entries 271 and 128.
    // FindChecker returns a null pointer for an unknown ID, and reading through that is no
    // constant expression, so a missing row would stop the build here.
    for (FIEntryHead &head : heads)
        if (head.checkerAlone != 0) head.checkerStart = uint8_t(FindChecker(head.checkerAlone)->start);
    // The array came in by value, so this hands back the changed copy. Heads whose checkerAlone is
    // 0 leave as EntryHeads made them.
    return heads;
}
// Built in two steps because EntryHeads is given the entries alone, while the way a checker treats
// the reader is recorded in the dispatch rows. The index, the groups and the lone checkers below
// are all derived from this finished array, so it has to come before them.
constexpr std::array<FIEntryHead, kEntryCount> kEntryHeads =
    WithCheckerStarts(EntryHeads(kEntries, LeadingMoves::kAsPosition));
// Holds a set of entries for each value of a file's first byte. Entry index i is bit i % 64 of
// word i / 64, the same layout that GroupLaterFirstTests uses for its bits. The two must agree,
// because FIEntriesTheHeadLeavesIn copies a set from here and then clears the groups' bits in it.
constexpr FIFirstByteIndex kFirstByteIndex = FirstByteIndex<kSignatureEntryWords>(kEntryHeads);
// Picks the entries whose first byte test asks for one exact value at a fixed place after the
// start, such as entry 86 with 0C at offset 8. For these the first byte of the file settles
// nothing, but a single later byte can rule them out.
constexpr bool FirstTestedLater(const FIEntryHead &head) {
    // The test of tested comes first, so bytes[0] is looked at only where the head has a byte
    // test. Offset 0 is the business of the first-byte index, offsets above 65535 would not
    // survive the cast to uint16_t in the key, and a test of another kind, such as a range, has no
    // single value to compare. An entry refused here is merely not ruled out early.
    return head.tested != 0 && head.offset != 0 && head.offset <= UINT16_MAX && head.bytes[0].test == kHeadEquals;
}
// The groups in order of their first entry; count first, then fill.
template <size_t N>
constexpr size_t GroupLaterFirstTests(FILaterFirstTest *groups) {
    // Counts the groups found so far. N has to be at least their final number, since the search
    // below reads each of the first n. Both calls meet this: the first allows one group for each
    // entry, and the second passes the number that the first returned.
    size_t n = 0;
    for (size_t i = 0; i < kEntryCount; ++i) {
        const FIEntryHead &head = kEntryHeads[i];
        // An entry skipped here belongs to no group, so it keeps whatever bit the first-byte set
        // gave it, no matter what the later bytes of the file are.
        if (!FirstTestedLater(head)) continue;
        // The word is part of the key because bits can name entries of one 64-bit word only.
        // Entries 86 and 246 both want 0C at offset 8, but their indexes 85 and 245 are bit 21 of
        // word 1 and bit 53 of word 3, so they fall into two groups. The 1 is a uint64_t because
        // the shift goes up to 63, too far for an int.
        const FILaterFirstTest key{uint16_t(head.offset), head.bytes[0].a, uint8_t(i / 64), uint64_t{1} << (i % 64)};
        // A plain search through the groups is enough, as both calls run in the compiler and cost
        // nothing when a file is examined.
        size_t g = 0;
        // Ends at the group with the same offset, value and word, or at n when there is none. The
        // bits are not compared, because they are what differs between the members of a group.
        while (g < n && !(groups[g].offset == key.offset && groups[g].value == key.value && groups[g].word == key.word))
            ++g;
        if (g == n) {
            // The key already carries the bit of entry i, so a new group is complete with its
            // first member.
            if (n < N) groups[n] = key;
            ++n;
        } else if (g < N) {
            // Entries 80 to 85 all want 06 at offset 640. Their indexes 79 to 84 are bits 15 to 20
            // of word 1, so they end up as one group with six bits, and one comparison in
            // FIEntriesTheHeadLeavesIn can drop all six.
            groups[g].bits |= key.bits;
        }
    }
    // At most kEntryCount, since an entry opens one group or joins one that is there already.
    return n;
}
// The first pass is run for its return value alone. The number of groups has to be a constant
// before the type of the array that holds them can be written down.
constexpr size_t kLaterFirstTestCount = [] {
    // One slot for each entry covers the worst case, in which no two entries share a test. The
    // empty braces give every slot a value, which constant evaluation needs before the groups are
    // read. The array is dropped when the lambda returns.
    FILaterFirstTest scratch[kEntryCount]{};
    return GroupLaterFirstTests<kEntryCount>(scratch);
}();
// The second pass walks the same heads by the same rules, so it finds the same groups in the same
// order and fills the array exactly, with no slot left over. Using kEntryCount here as well would
// leave empty groups for the driver to step through.
constexpr std::array<FILaterFirstTest, kLaterFirstTestCount> kLaterFirstTests = [] {
    std::array<FILaterFirstTest, kLaterFirstTestCount> groups{};
    // N is written out because it cannot be deduced from a plain pointer. It has to be the length
    // of groups.
    GroupLaterFirstTests<kLaterFirstTestCount>(groups.data());
    return groups;
}();
// 328 entries need six words, since five hold only 320. Without enough words a group's word would
// lie beyond the end of leftIn, which FIEntriesTheHeadLeavesIn indexes without a check. Entry 385
// would be the first to need a seventh word.
static_assert(kEntryCount <= 64 * kSignatureEntryWords, "the entry sets hold every entry");

// Counts the heads that name a checker of their own. A row that is one CHECK, such as entry 67,
// has such a head; entry 122 does not, because it tests bytes before it hands over.
constexpr size_t CheckersAlone() {
    size_t n = 0;
    for (const FIEntryHead &head : kEntryHeads) n += head.checkerAlone != 0;
    return n;
}
// The remaining 12 of the 46 CHECKs stand behind a class ID, an extension or byte tests. Putting a
// test in front of a lone CHECK, or taking the only test away from another, changes this number,
// which then has to be changed with it.
static_assert(CheckersAlone() == 34, "34 entries are a CHECK and nothing else");

// Every CHECK names a checker of the dispatch (ChecksMatchDispatch), so the
// look-up below cannot come back empty at compile time.
constexpr std::array<FICheckerFunction, kEntryCount> CheckerFunctionsAlone() {
    // The empty braces make every slot a null pointer, and that is what stays for an entry that is
    // more than a CHECK. Whoever uses the array has to look at checkerAlone, or test for null,
    // before calling through it.
    std::array<FICheckerFunction, kEntryCount> run{};
    // Keeps the function itself, so that a lone CHECK can be run without interpreting its program
    // or looking up its ID. Index 66, which is entry 67 with CHECK(1007), receives
    // FICheckTextBlockHeader.
    for (size_t i = 0; i < kEntryCount; ++i)
        if (kEntryHeads[i].checkerAlone != 0) run[i] = FindChecker(kEntryHeads[i].checkerAlone)->check;
    return run;
}
// Runs beside kEntryHeads with the same index. A constexpr object must be computed in full by the
// compiler, so a failed look-up cannot be put off until run time.
constexpr std::array<FICheckerFunction, kEntryCount> kCheckersAlone = CheckerFunctionsAlone();

// What the driver takes for granted when it tries an entry by its head.
constexpr bool HeadsAreOfOneKind() {
    // Keeps heads to three kinds that do not mix: byte tests after a positioning, a lone CHECK,
    // and heads with neither. Entry 109 begins with EXT and tests bytes only after that, so it may
    // not be presented as a byte test, or its extension would be passed over.
    for (const FIEntryHead &head : kEntryHeads) {
        bool testsBytes = head.tested != 0, checks = head.checkerAlone != 0;
        // Facts are what FIMatchSignature receives as arguments, the class ID and the extension.
        // They can be tested without reading the file or moving the reader.
        bool factsFirst = head.classIdFirst || head.extensionLength != 0;
        // The offset in a head is a place in the file only if the entry positions the reader
        // itself. Otherwise the place would depend on where the entry before had left the reader,
        // and comparing a byte of the file's first block could rule out an entry that matches.
        if (testsBytes && (!head.positionsFirst || factsFirst || checks)) return false;
        // A lone CHECK has nothing in front of it, so a head that claims a positioning or a fact
        // contradicts its row. What the reader needs before such a checker is told by checkerStart
        // instead.
        if (checks && (head.positionsFirst || factsFirst)) return false;
    }
    return true;
}
// A new kind of row whose head mixes these stops the build here. In that case the driver's
// handling of heads has to be looked at together with this rule, not the assertion alone.
static_assert(HeadsAreOfOneKind(), "byte tests follow a positioning; a CHECK alone neither positions nor tests facts");

}  // namespace

// The arrays above are local to this file, and these names are how other files reach them. The
// word extern is needed for a const at namespace scope, which is otherwise local unless declared
// so before. The pointers refer to constant data that lasts as long as the program, so they are
// never freed.
extern const FIEntryHead *const FISignatureEntryHeads = kEntryHeads.data();
// Indexed like FISignatureEntryHeads; a null element marks an entry that is not a lone CHECK.
extern const FICheckerFunction *const FISignatureCheckersAlone = kCheckersAlone.data();
// Points to one index object, not to an array of them. Its candidates are picked by the value of a
// file's first byte.
extern const FIFirstByteIndex *const FISignatureFirstByteIndex = &kFirstByteIndex;
// The list has no end mark, so a loop over it needs the count below. The order of the groups does
// not affect the result, because each one only clears bits of its own entries.
extern const FILaterFirstTest *const FISignatureLaterFirstTests = kLaterFirstTests.data();
extern const size_t FISignatureLaterFirstTestCount = kLaterFirstTests.size();
// These are instruction bytes and not a string: programs contain zero bytes, as in the tests for
// 00, so the length has to come from FISignatureTableSize.
extern const uint8_t *const FISignatureTable = kTable.data();
extern const size_t FISignatureTableSize = kTable.size();
// The common length of the heads, the lone checkers and the starts. In a set of entries the bits
// from this number on belong to no entry: 328 entries fill five words and bits 0 to 7 of the
// sixth.
extern const size_t FISignatureEntryCount = kEntryCount;
// Adding element i to FISignatureTable gives the program of entry i, in the form that
// FIMatchSignature takes as its first argument.
extern const uint16_t *const FISignatureEntryStarts = kEntryStarts.data();
