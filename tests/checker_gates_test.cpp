// Checkers that turn a file away from the head in memory, before or instead
// of reading it their own way, must do so exactly when the full reading
// fails, and must leave the host object and the reader where the full
// reading leaves them: a later table entry may read from there. Each runs
// here with the head (the quick way where it applies) and without it (the
// full reading), on inputs about the edges of what the quick test looks at.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "fi/fi_host.h"
#include "io/head_cache.h"
#include "io/first_block.h"
#include "io/held_head.h"
#include "io/past_end.h"
#include "io/primitives.h"
#include "io/reader.h"
#include "io/window_words.h"
#include "signature/dispatch.h"
#include "support/counting_object.h"
#include "support/identification.h"

namespace {

// What a checker run leaves behind: its answer, where the host object
// stands, where the reader stands and what it reads next.
struct Outcome {
    uint16_t answer = 0;
    uint32_t hostPosition = 0;
    uint32_t readerPosition = 0;
    std::vector<uint16_t> next;
    bool operator==(const Outcome &) const = default;
};

std::string Describe(const Outcome &o) {
    std::ostringstream s;
    s << "answer " << o.answer << ", host at " << o.hostPosition << ", reader at " << o.readerPosition << ", next";
    for (uint16_t c : o.next) s << ' ' << c;
    return s.str();
}

constexpr int kBytesReadAfter = 3;

// How much of the file the identification holds when the checker runs: none
// yet, the first window's worth (as the driver starts), or all it can.
constexpr uint32_t kHeadHeld[] = {0, kReaderWindowSize, kHeadCacheSize};

// The checker run within an identification that holds `held` bytes of the
// head, or (held absent) over a reader of its own, as outside one.
Outcome RunChecker(uint16_t checker, const std::vector<uint8_t> &bytes, std::optional<uint32_t> held) {
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "x.bin"};
    IOObject *io = nullptr;
    Outcome o;
    if (IOOpen(&io, IOSPEC_MEMORY, &spec, 0) != 0) return o;
    auto observe = [&](FIReader *reader) {
        o.answer = FIRunChecker(checker, reader);
        io->Tell(io, &o.hostPosition);
        o.readerPosition = FIReaderTell(reader);
        for (int i = 0; i < kBytesReadAfter; ++i) o.next.push_back(FIGetByte(reader));
    };
    if (held) {
        fitest::InIdentification identification(io);
        FIHeadCacheFill(identification.ctx.head, *held);
        io->Seek(io, IOSEEK_SET, 0);
        observe(identification.reader());
    } else {
        FIReader *reader = FIReaderCreate(io);
        observe(reader);
        FIReaderFree(reader);
    }
    io->Close(io);
    return o;
}

std::vector<uint8_t> Bytes(const std::string &s) { return {s.begin(), s.end()}; }

// Plain text lines, n bytes of them.
std::string Text(size_t n) {
    const std::string line = "All work and no play makes a dull file.\n";
    std::string s;
    while (s.size() < n) s += line;
    s.resize(n);
    return s;
}

// Where the host stands is compared for the checkers that read blocks from
// it; those that read through the reader are served from the head without
// moving the host, and are compared on the reader alone.
enum class Reads { kBlocks, kThroughReader };

void ExpectAlike(uint16_t checker, const std::vector<std::vector<uint8_t>> &inputs, uint16_t answer,
                 Reads reads = Reads::kBlocks) {
    int answered = 0;
    for (size_t i = 0; i < inputs.size(); ++i) {
        Outcome full = RunChecker(checker, inputs[i], std::nullopt);
        for (uint32_t held : kHeadHeld) {
            Outcome quick = RunChecker(checker, inputs[i], held);
            if (reads == Reads::kThroughReader) quick.hostPosition = full.hostPosition;
            EXPECT_EQ(quick, full) << "checker " << checker << ", input " << i << " of " << inputs[i].size()
                                   << " bytes, " << held << " held: with the head " << Describe(quick)
                                   << "; without " << Describe(full);
        }
        answered += full.answer == answer;
    }
    EXPECT_GT(answered, 0) << "checker " << checker << ": no input is of its format";
}

constexpr uint16_t kMovie = 1705, kLayoutEarly = 1020, kLayoutLate = 1024, kEmbeddedZip = 1803, kTar = 1807, kTaggedRecords = 1570, kMacPaint = 1518, kHtml = 1101, kXml = 1150, kMail = 1132, kDxfText = 1544, kIges = 1569, kXbm = 1571, kXpm = 1572, kEmbeddedLha = 1814, kFax = 1505;

// An LHA header needs a level byte of 0, 1 or 2, which plain text never
// holds: text with one such byte at the edges of the first block, and
// headers whose level byte is the block's last or lies just past it.
TEST(CheckerGates, EmbeddedLhaTurnsAwayPlainTextOnly) {
    std::vector<std::vector<uint8_t>> inputs;
    for (size_t n : {0, 20, 21, 22, 4095, 4096, 4097, 6000}) inputs.push_back(Bytes(Text(n)));
    for (size_t at : {0, 19, 20, 21, 4095, 4096}) {
        std::string s = Text(5000);
        s[at] = '\x02';
        inputs.push_back(Bytes(s));
    }
    const std::string header = "xx-lh5-xxxxxxxxxxxxx";  // the level follows at offset 20
    for (size_t start : {size_t(0), size_t(100), size_t(4096 - 21), size_t(4096 - 20)})
        for (char level : {'\0', '\x02', '\x03'}) {
            std::string s = Text(5000);
            s.replace(start, header.size(), header);
            s[start + header.size()] = level;
            inputs.push_back(Bytes(s));
            inputs.push_back(Bytes(s.substr(0, start + header.size() + 1)));  // ending at the level
        }
    ExpectAlike(kEmbeddedLha, inputs, kEmbeddedLha);
}

// A pixmap opens with "/*" at its very first byte; a blank before it, or
// either byte wrong, and it is not one.
TEST(CheckerGates, PixmapNeedsTheCommentAtByteZero) {
    std::vector<std::vector<uint8_t>> inputs;
    for (const char *s : {"", "/", "/*", "*/", "/x XPM */", " /* XPM */", "/* XPM */\nstatic char *x[] = {",
                          "/** XPM2 */", "/*XPM */", "/* XPM*/", "\n/* XPM */"})
        inputs.push_back(Bytes(std::string(s) + (std::string(s).empty() ? "" : Text(100))));
    inputs.push_back(Bytes("/"));
    inputs.push_back(Bytes("/*"));
    inputs.push_back(Bytes("/* XPM */"));
    ExpectAlike(kXpm, inputs, kXpm);
}

// A bitmap opens with "#define", or with a comment and then the first "#"
// after the comment's second "/": the "/" and the "#" are looked for over
// the block, from the byte after the first "/" up to the block's last byte.
TEST(CheckerGates, BitmapFindsItsDefinesAfterAComment) {
    const std::string body = "#define x_width 8\n#define x_height 8\nstatic unsigned char x_bits[] = {\n0x00 };\n";
    struct Case {
        std::string lead;
        bool bitmap;
    };
    std::string longComment("/* text /");
    longComment += Text(200);
    std::string script("#!");
    script += Text(100);
    const Case cases[] = {{"", true},           {"/* a bitmap */\n", true}, {"//", true}, {"/ no comment\n", false},
                          {longComment, true}, {script, false}};
    std::vector<std::vector<uint8_t>> inputs;
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = Bytes(c.lead + body);
        EXPECT_EQ(RunChecker(kXbm, bytes, std::nullopt).answer, c.bitmap ? kXbm : 0) << c.lead;
        inputs.push_back(bytes);
    }
    for (size_t at : {size_t(4094), size_t(4095), size_t(4096)}) {
        std::string s(1, '/');
        s += Text(at - 1);
        s += "/#define";  // the second "/" at the edge, or past it
        s += body;
        inputs.push_back(Bytes(s));
        std::string t("/*/");
        t += Text(at - 3);
        t += body;  // "#" at the edge, or past it
        inputs.push_back(Bytes(t));
    }
    std::string lone(1, '/');
    lone += Text(200);
    inputs.push_back(Bytes(lone));  // one "/" only
    ExpectAlike(kXbm, inputs, kXbm);
}

// IGES records: the first one's section letter and sequence number decide
// before any other is read, and after it the host stands past its line
// break (CR LF and LF CR one break, a lone CR or LF one, anything else none).
TEST(CheckerGates, IgesDecidesOnTheFirstRecord) {
    auto record = [](char letter, const char *number) {
        std::string r(72, ' ');
        r += letter;
        std::string digits(number);
        r += std::string(7 - digits.size(), ' ') + digits;
        return r;
    };
    std::vector<std::vector<uint8_t>> inputs;
    for (char letter : {'S', 'G', 'D', 's'})
        for (const char *number : {"1", "2", "0", "01"})
            for (const char *after : {"", "\r", "\n", "\r\n", "\n\r", "\n\n", "\r\r", "x", "xy"}) {
                std::string s = record(letter, number) + after;
                inputs.push_back(Bytes(s));
                inputs.push_back(Bytes(s + record('S', "2") + "\r\n" + record('G', "1") + "\r\n"));
                inputs.push_back(Bytes(s + record('G', "1")));
            }
    for (size_t n : {0, 72, 73, 79}) inputs.push_back(Bytes(record('S', "1").substr(0, n)));
    inputs.push_back(Bytes(Text(3000)));
    ExpectAlike(kIges, inputs, kIges);
}

// Mail headers are walked over the reader's window in place, and handed
// back to the reader whenever a line runs past it: lines cut at the column
// limit or not, keyword tests that swallow a line break, breaks that
// straddle the window's end or the file's, at the window's edge (2048).
TEST(CheckerGates, MailHeadersWalkedInPlaceAsByTheReader) {
    const std::string lines[] = {"To: a@example.org\r\n", "From: b@example.org\r\n", "Subject: hi\r\n", "T\n",
                                 "F\r\n", "FROM:\r\n", "to:x\r\n", "\r\n", "tab\there\r\n", "\xE9t\xE9\r\n",
                                 "lf only\n", "cr only\rx\r\n", "TO\r\n"};
    std::vector<std::vector<uint8_t>> inputs;
    constexpr size_t kLineCount = sizeof lines / sizeof lines[0];
    for (size_t a = 0; a < kLineCount; ++a)
        for (size_t b = 0; b < kLineCount; ++b) {
            std::string s = lines[a] + lines[b] + lines[0] + lines[1];
            inputs.push_back(Bytes(s));
            inputs.push_back(Bytes(s.substr(0, s.size() - 1)));  // the file ends inside the last break
        }
    // A long first line: cut at the column limit, or ended just before it.
    for (size_t width : {998, 999, 1000, 1001, 1500})
        for (const char *lead : {"", "To:", "From:"}) {
            std::string s = lead + std::string(width, 'x') + "\r\n" + lines[0] + lines[1];
            inputs.push_back(Bytes(s));
        }
    // Fifteen lines and more, the hits late, the breaks about byte 2048.
    for (size_t pad : {2030, 2040, 2044, 2045, 2046, 2047, 2048, 2049, 2050}) {
        std::string s = "X-Pad: " + std::string(pad - 9, 'p') + "\r\n";
        s += lines[0] + lines[1];
        inputs.push_back(Bytes(s));
        std::string many;
        for (int k = 0; k < 13; ++k) many += "X: " + std::string(pad / 13 - 5, 'q') + "\r\n";
        for (const std::string &tail : {lines[0] + lines[1], lines[0] + lines[2] + lines[1], lines[1]})
            inputs.push_back(Bytes(many + tail));
    }
    inputs.push_back(Bytes(Text(5000)));
    inputs.push_back({});
    ExpectAlike(kMail, inputs, kMail, Reads::kThroughReader);
}

// Text drawings are read line by line over the reader's window in place:
// blanks before the first group code, comment pairs, the value line, lines
// at the 128-byte limit, breaks of each kind about the window's edge and the
// file's end.
TEST(CheckerGates, DrawingLinesReadInPlaceAsByTheReader) {
    std::vector<std::vector<uint8_t>> inputs;
    const std::string breaks[] = {"\n", "\r", "\r\n", "\n\r", "\n\n"};
    for (const std::string &br : breaks)
        for (const std::string &lead : {std::string(), std::string(" \t\r\n "), std::string("999") + br + "made by hand" + br})
            for (const std::string &code : {std::string("0"), std::string("  0 "), std::string("8"), std::string("0x"),
                                            std::string(1, '\0'), std::string("")}) {
                std::string s = lead + code + br + "SECTION" + br + "  2" + br + "HEADER" + br;
                inputs.push_back(Bytes(s));
                inputs.push_back(Bytes(s.substr(0, lead.size() + code.size() + br.size() + 7)));  // ends after the value
                inputs.push_back(Bytes(s.substr(0, lead.size() + code.size() + br.size() + 4)));  // ends inside it
            }
    // Comment and value lines of 127 to 129 bytes: the longest is cut, the
    // rest of it read as the next line.
    for (size_t width : {127, 128, 129}) {
        inputs.push_back(Bytes("999\n" + std::string(width, 'c') + "\n0\nSECTION\n"));
        inputs.push_back(Bytes("0\n" + std::string(width - 7, ' ') + "SECTION\n"));
        inputs.push_back(Bytes("0\n" + std::string(width - 7, ' ') + "SECTION"));
    }
    // Breaks about byte 2048, after blanks or after comment pairs.
    for (size_t at = 2040; at <= 2052; ++at) {
        inputs.push_back(Bytes(std::string(at, '\n') + "0\r\nSECTION\r\n"));
        for (const std::string &br : breaks)  // a code that decides at once: where its break ends matters
            inputs.push_back(Bytes(std::string(at, ' ') + "8" + br + "x"));
        std::string s;
        while (s.size() + 104 < at) s += "999\n" + std::string(99, 'c') + "\n";
        s += "999\n" + std::string(at - s.size() - 4, 'c');
        for (const std::string &br : breaks) inputs.push_back(Bytes(s + br + "0" + br + "SECTION" + br));
    }
    inputs.push_back(Bytes(Text(5000)));
    inputs.push_back(Bytes("   \n\t "));
    ExpectAlike(kDxfText, inputs, kDxfText, Reads::kThroughReader);
}

// Leading tags are read over the reader's window in place, within the
// 256-byte budget that white space and tags share: a ">" as the budget's
// last byte or just past it, white space that uses the budget up, files that
// end inside a tag.
TEST(CheckerGates, LeadingTagsReadInPlaceWithinTheBudget) {
    std::vector<std::vector<uint8_t>> inputs;
    for (const char *tag : {"<html>", "<HTML>", "<!-- x -->", "<?xml version=\"1.0\"?>", "<head>", "<p>",
                            "<!DOCTYPE html PUBLIC>", "<xml>", "<html", "<", "x<html>"})
        for (const char *lead : {"", " \r\n\t", "<p>\n", "<b>"}) {
            std::string s = std::string(lead) + tag;
            inputs.push_back(Bytes(s));
            inputs.push_back(Bytes(s + "\n<title>x</title>"));
        }
    for (size_t pad = 250; pad <= 258; ++pad) {
        inputs.push_back(Bytes(std::string(pad, ' ') + "<html>"));
        inputs.push_back(Bytes("<p " + std::string(pad - 5, 'a') + "><html>"));  // the first ">" about byte 256
        inputs.push_back(Bytes("<html " + std::string(pad - 7, 'a') + ">"));
        inputs.push_back(Bytes(std::string(pad - 8, '\n') + "<?xml?>"));
    }
    inputs.push_back(Bytes(Text(3000)));
    ExpectAlike(kHtml, inputs, kHtml, Reads::kThroughReader);
    ExpectAlike(kXml, inputs, kXml, Reads::kThroughReader);

    // The Office namespaces, found anywhere among the html tag's attributes.
    struct Case {
        std::string tag;
        uint16_t id;
    };
    const std::string word = "xmlns:w=\"urn:schemas-microsoft-com:office:word\"";
    const std::string excel = "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"";
    const std::string powerPoint = "xmlns:p=\"urn:schemas-microsoft-com:office:powerpoint\"";
    const Case cases[] = {{"<html " + word + ">", 1147},
                          {"<HTML xmlns:o=\"x\" " + excel + ">", 1148},
                          {"<html lang=en " + powerPoint + " " + word + ">", 1147},
                          {"<html " + powerPoint + ">", 1149},
                          {"<html xmlns:w=\"urn:schemas-microsoft-com:office:wor\">", kHtml},
                          {"<html a>", kHtml}};
    std::vector<std::vector<uint8_t>> pages;
    for (const Case &c : cases) {
        pages.push_back(Bytes(c.tag + "<body>"));
        EXPECT_EQ(RunChecker(kHtml, pages.back(), std::nullopt).answer, c.id) << c.tag;
    }
    ExpectAlike(kHtml, pages, kHtml, Reads::kThroughReader);
}

// MacPaint literals are skipped at once where the window holds them and
// read byte by byte where not: an image of literal-coded lines, whole and
// cut at each byte of its lines, so that the file ends inside each literal.
TEST(CheckerGates, MacPaintSkipsLiteralsAsTheReadsWould) {
    auto image = [] {
        std::string s(512, '\0');
        for (int line = 0; line < 11; ++line) {
            s += char(35);               // a literal of 36 bytes, twice a line
            s += std::string(36, 'a');
            s += char(35);
            s += std::string(36, 'b');
        }
        return Bytes(s);
    };
    std::vector<std::vector<uint8_t>> inputs;
    const std::vector<uint8_t> whole = image();
    ASSERT_EQ(RunChecker(kMacPaint, whole, std::nullopt).answer, kMacPaint);
    for (size_t cut = 512; cut < whole.size(); ++cut) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
        EXPECT_EQ(RunChecker(kMacPaint, part, std::nullopt).answer, 0) << cut << " bytes";
        inputs.push_back(part);
    }
    inputs.push_back(whole);
    ExpectAlike(kMacPaint, inputs, kMacPaint, Reads::kThroughReader);
}

// A tar header block for a 5-byte member, its checksum summed over the
// block with the checksum field read as spaces.
std::string TarBlock() {
    std::string b(512, '\0');
    auto put = [&b](size_t at, const std::string &field) { b.replace(at, field.size(), field); };
    put(0, "hello.txt");
    put(100, "0000644");
    put(108, "0001750");
    put(116, "0001750");
    put(124, "00000000005");
    put(136, "14723123456");
    put(148, std::string(8, ' '));
    b[156] = '0';
    unsigned sum = 0;
    for (char c : b) sum += uint8_t(c);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06o", sum);
    put(148, std::string(digits, 6));
    return b;
}

// The checkers that take the file's first block raw are handed it from the
// head where the head holds it: the same bytes, and the host left past them
// as after the read. Files of each checker's format and of plain text, their
// lengths about each block size (512, 2000, 2048, 4096) and past the head.
TEST(CheckerGates, FirstBlockFromTheHeadAsFromTheHost) {
    struct Format {
        uint16_t checker;
        std::string opening;
    };
    const Format formats[] = {
        {kTar, TarBlock()},
        {kTaggedRecords, std::string("\x02\x02\x02\x7E", 4)},
        {kXbm, "#define x_width 8\n#define x_height 8\nstatic unsigned char x_bits[] = {\n0x00 };\n"},
        {kXpm, "/* XPM */\nstatic char *x[] = {\n"},
        {kEmbeddedLha, std::string("xx-lh5-", 7) + std::string(13, 'x') + std::string(1, '\0')},
        // pbmmake | pbmtog3 -reversebits: two blank lines' codes
        {kFax, std::string("\x00\x28\x9b\x15\x00\x65\xb3\x02\xa0\x6c\x56\x00\x04\x40\x00\x04\x40\x00\x04\x40\x00\x04", 22)},
    };
    const size_t lengths[] = {0,    1,    4,    511,  512,  513,  1999, 2000, 2001, 2047,
                              2048, 2049, 4095, 4096, 4097, 6000, size_t(kHeadCacheSize) + 100};
    for (const Format &f : formats) {
        std::vector<std::vector<uint8_t>> inputs;
        for (size_t n : lengths) {
            std::string s = f.opening + std::string(n > f.opening.size() ? n - f.opening.size() : 0, '\x01');
            inputs.push_back(Bytes(s.substr(0, n)));
            inputs.push_back(Bytes(Text(n)));
        }
        ExpectAlike(f.checker, inputs, f.checker);
    }
}

// What a reader and its host show after a read: the reader's fields, its
// base as an offset into the head (or -1 for its own window), the host's place.
struct ReaderState {
    int16_t bytesLeft;
    uint32_t windowLen, windowPos;
    long baseInHead;
    uint32_t host;
    bool operator==(const ReaderState &) const = default;
};

ReaderState StateOf(const FIIdentification &id) {
    const FIReader &r = id.reader;
    uint32_t host = 0;
    r.io->Tell(r.io, &host);
    long inHead = r.base == r.window ? -1 : long(r.base - id.head.bytes);
    return {r.bytesLeft, r.windowLen, r.windowPos, inHead, host};
}

// A seek at or past the end of a file the head holds whole, and the read
// that finds nothing there, done at once: reader and host as the reader's
// own seek and read leave them. Offsets about the file's end, the last one
// from which a window lies in the head, the head's end, the host's limit.
TEST(CheckerGates, SeekPastTheEndAsTheReaderWould) {
    const uint32_t lastHeadWindow = kHeadCacheSize - kReaderWindowSize;
    const size_t lengths[] = {0, 1, 100, 2048, 4096, 10000, lastHeadWindow, kHeadCacheSize - 1};
    for (size_t n : lengths) {
        const std::vector<uint8_t> bytes = Bytes(Text(n));
        for (uint32_t extra : {0u, 1u, 2048u})
            for (uint32_t offset : {uint32_t(n) + extra, lastHeadWindow - 1, lastHeadWindow, lastHeadWindow + 1,
                                    kHeadCacheSize, 12784u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
                if (offset < n) continue;
                auto run = [&](bool atOnce) {
                    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "x.bin"};
                    IOObject *io = nullptr;
                    EXPECT_EQ(IOOpen(&io, IOSPEC_MEMORY, &spec, 0), 0);
                    fitest::InIdentification id(io);
                    FIHeadCacheFill(id.ctx.head, kHeadCacheSize);
                    FIReader *r = id.reader();
                    FIGetByte(r);  // a window over the head, as the checkers find it
                    EXPECT_EQ(FIKnownFileEnd(r), n);
                    if (atOnce) {
                        FIReaderSeekPastTheEnd(r, offset);
                    } else if (FIReaderSeek(r, offset, IOSEEK_SET) == 0) {
                        EXPECT_EQ(FIGetByte(r), kEndOfData);
                    }
                    ReaderState state = StateOf(id.ctx);
                    io->Close(io);
                    return state;
                };
                ReaderState quick = run(true), full = run(false);
                EXPECT_EQ(quick, full) << n << " bytes, offset " << offset << ": at once " << quick.bytesLeft << ' '
                                       << quick.windowLen << ' ' << quick.windowPos << ' ' << quick.baseInHead << ' '
                                       << quick.host << "; by the reader " << full.bytesLeft << ' ' << full.windowLen
                                       << ' ' << full.windowPos << ' ' << full.baseInHead << ' ' << full.host;
            }
    }
}

// Embedded ZIP probes fixed offsets, a stored one and the end record's; a
// file the head holds whole ends before the first, and fails at once.
// Files ending about each probe, and archives behind stubs of each kind.
TEST(CheckerGates, EmbeddedZipProbesPastTheEndAsTheReaderWould) {
    const std::string local = "PK\x03\x04";
    auto at = [](std::string s, size_t offset, const std::string &what) {
        if (s.size() < offset + what.size()) s.resize(offset + what.size(), 'x');
        s.replace(offset, what.size(), what);
        return s;
    };
    auto le16 = [](uint32_t v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; };
    auto le32 = [&](uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); };
    std::vector<std::vector<uint8_t>> inputs;
    for (size_t n : {0, 3, 6, 101, 102, 4000, 12783, 12784, 12787, 12788, 15515, 15516, 20000})
        inputs.push_back(Bytes(Text(n)));
    for (uint32_t stubEnd : {12784u, 15512u})
        inputs.push_back(Bytes(at(Text(stubEnd), stubEnd, local + Text(100))));
    ExpectAlike(kEmbeddedZip, inputs, kEmbeddedZip);
    // Reads the head serves leave the host where it was, and the reader
    // alone is compared.
    inputs.clear();
    // The stored offset: inside the file, just past its end, far past it.
    const size_t longer = 20000;  // past both stubs, so that the stored offset and the end record are read
    for (uint32_t stored : {500u, 19999u, 20000u, 20001u, 60000u}) {
        std::string s = at(Text(longer), 100, le16(stored));
        inputs.push_back(Bytes(stored + 4 <= s.size() ? at(s, stored, local) : s));
    }
    // The end record's directory offset: the entry inside, its local header
    // offset inside or past the end; the entry itself past the end.
    for (uint32_t directory : {1000u, 19960u, 19961u, 25000u, 0xFFFFFFF0u})
        for (uint32_t header : {200u, 19996u, 19997u, 29000u}) {
            std::string s = at(Text(longer), 200, local);
            if (directory + 46 <= s.size()) s = at(s, directory + 42, le32(header));
            s = at(s, s.size() - 6, le32(directory) + le16(0));
            inputs.push_back(Bytes(s));
        }
    ExpectAlike(kEmbeddedZip, inputs, kEmbeddedZip, Reads::kThroughReader);
}

// A local header at a stub end leaves the reader just past its field, as
// probing the two places one after the other through the reader does,
// with the head held or not, the file ending there or going on.
TEST(CheckerGates, EmbeddedZipStandsPastTheFieldThatMatched) {
    for (uint32_t stubEnd : {12784u, 15512u}) {
        for (size_t size : {size_t(stubEnd) + 4, size_t(20000)}) {
            std::string s = Text(size);
            s.replace(stubEnd, 4, "PK\x03\x04");
            const std::vector<uint8_t> bytes = Bytes(s);
            const uint16_t after = size > stubEnd + 4 ? bytes[stubEnd + 4] : kEndOfData;
            for (std::optional<uint32_t> held : {std::optional<uint32_t>{}, std::optional<uint32_t>{kHeadCacheSize}}) {
                Outcome o = RunChecker(kEmbeddedZip, bytes, held);
                EXPECT_EQ(o.answer, kEmbeddedZip) << stubEnd << " in " << size;
                EXPECT_EQ(o.readerPosition, stubEnd + 4) << stubEnd << " in " << size;
                EXPECT_EQ(o.next.front(), after) << stubEnd << " in " << size;
            }
        }
    }
}

// Tagged records: every walk opens at byte 0 with the record start 0x02
// (a leading record, a group, the final record); any other first byte and
// it is not one, whatever records follow.
TEST(CheckerGates, TaggedRecordsOpenWithARecordStart) {
    const std::string final("\x02\x02\x02\x7E", 4);
    const std::string leading("\x02\x02\x00\x00", 4);          // type 0, two bytes of data
    const std::string groupOne("\x02\x02\x01\x7E\x02\x02\x01\x7F", 8);  // opened, then closed at once
    struct Case {
        std::string bytes;
        bool tagged;
    };
    const Case cases[] = {{final, true},
                          {leading + final, true},
                          {std::string("\x02\x03\x00\x00\x00", 5) + final, true},  // three bytes of data
                          {groupOne + final, true},
                          {leading + groupOne + final, true},
                          {std::string(1, '\0') + final, false},
                          {std::string(1, '\x03') + final.substr(1), false},
                          {std::string(1, '\x82') + final.substr(1), false},
                          {std::string(1, '\x01') + groupOne.substr(1) + final, false},
                          {std::string("\x02\x02", 2), false}};
    std::vector<std::vector<uint8_t>> inputs;
    for (const Case &c : cases) {
        inputs.push_back(Bytes(c.bytes + Text(100)));
        EXPECT_EQ(RunChecker(kTaggedRecords, inputs.back(), std::nullopt).answer, c.tagged ? kTaggedRecords : 0)
            << inputs.size() - 1;
        EXPECT_EQ(RunChecker(kTaggedRecords, inputs.back(), kHeadCacheSize).answer, c.tagged ? kTaggedRecords : 0)
            << inputs.size() - 1;
    }
    ExpectAlike(kTaggedRecords, inputs, kTaggedRecords);
}

// The reader's seek to the end of a file the head holds whole, from a
// reader that stands at the start, inside the head or already at the end:
// one seek of the host (to its end), the reader standing there with nothing
// in its window; over a host that cannot be sought from the end, a failure.
TEST(CheckerGates, SeekToTheEndSeeksTheHostOnce) {
    for (size_t n : {0, 1, 127, 128, 129, 2048, 2049, 4096, 10000})
        for (uint32_t from : {0u, 1u, uint32_t(n / 2), uint32_t(n)})
            for (bool endFails : {false, true}) {
                fitest::CountingObject host(Bytes(Text(n)));
                host.failEndSeeks = endFails;
                fitest::InIdentification id(&host.io);
                FIHeadCacheFill(id.ctx.head, kHeadCacheSize);
                FIReader *r = id.reader();
                FIReaderSeek(r, from, IOSEEK_SET);
                FIGetByte(r);
                ASSERT_EQ(FIKnownFileEnd(r), n);
                const size_t seeksBefore = host.seekTargets.size();
                int16_t result = FIReaderSeek(r, 0, IOSEEK_END);
                const std::string where = std::to_string(n) + " bytes from " + std::to_string(from);
                if (endFails) {
                    EXPECT_EQ(result, -1) << where;
                    continue;
                }
                ReaderState state = StateOf(id.ctx);
                EXPECT_EQ(result, 0) << where;
                EXPECT_EQ(host.seekTargets.size(), seeksBefore + 1) << where;
                EXPECT_EQ(state.host, n) << where;
                EXPECT_EQ(state.windowPos, n) << where;
                EXPECT_EQ(state.windowLen, 0u) << where;
                EXPECT_EQ(state.bytesLeft, 0) << where;
                EXPECT_EQ(FIReaderTell(r), n) << where;
            }
}

// The layout trailer: files of whole records with the layout section at
// their end, one stray byte after them or two, and plain text of lengths
// about a record's; read with the whole file in the head and without.
TEST(CheckerGates, LayoutTrailerSeeksToTheEndAsTheReaderWould) {
    auto layoutFile = [](size_t textRecords, char version, size_t tail) {
        std::string s = Text(textRecords * 128);
        s += std::string("\x1A\x1A" "LAYOUT 000\r\n", 14);
        s.resize((s.size() + 127) / 128 * 128, '\x1A');
        std::string record(128, '\0');
        record[2] = version;
        return s + record + std::string(tail, 'x');
    };
    std::vector<std::vector<uint8_t>> inputs;
    for (size_t records : {1, 10, 60})
        for (char version : {'\x01', '\x03'})
            for (size_t tail : {0, 1, 2}) inputs.push_back(Bytes(layoutFile(records, version, tail)));
    for (size_t n : {0, 1, 127, 128, 129, 4096, 4097, 4098, 20000}) inputs.push_back(Bytes(Text(n)));
    ExpectAlike(kLayoutEarly, inputs, kLayoutEarly, Reads::kThroughReader);
    ExpectAlike(kLayoutEarly, {Bytes(layoutFile(10, '\x03', 0))}, kLayoutLate, Reads::kThroughReader);
}

// A movie's first atom, its size and type taken from the reader's window in
// place: files ending inside those eight bytes, types a movie begins with and
// others, second atoms at the window's edge, past the head, or (a size that
// wraps) on the first type again.
TEST(CheckerGates, MovieFirstAtomTakenInPlaceAsByTheReader) {
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
    };
    std::vector<std::vector<uint8_t>> inputs;
    const std::string movie = be32(16) + "moov" + std::string(8, 'x') + be32(8) + "mdat";
    for (size_t n = 0; n <= movie.size(); ++n) inputs.push_back(Bytes(movie.substr(0, n)));
    for (const char *type : {"free", "skip", "mdat", "pnot", "moov", "MOOV", "moo", "ftyp"})
        for (uint32_t size : {0u, 8u, 2040u, 2044u, 2045u, 13000u, 0xFFFFFFFCu}) {
            std::string s = be32(size) + std::string(type);
            s.resize(8, ' ');
            s += Text(size < 14000 ? size + 16 : 64);
            if (size + 8 <= s.size()) s.replace(size + 4, 4, "skip");
            inputs.push_back(Bytes(s));
        }
    ExpectAlike(kMovie, inputs, kMovie, Reads::kThroughReader);
}

// Words taken (and bytes skipped) in the reader's window in place where it
// holds them, and by the reads where not: the same value, result and reader
// position as the reads, for words that end before the window's edge, on
// it, across it and across the end of the data, with the head and without.
TEST(CheckerGates, WordsInTheWindowReadAsTheReadsRead) {
    std::vector<uint8_t> bytes(kReaderWindowSize + 10);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 11);
    struct Word {
        const char *name;
        int32_t (*quick)(FIReader *, uint32_t *);
        int32_t (*full)(FIReader *, uint32_t *);
    };
    const Word words[] = {
        {"LE16", [](FIReader *r, uint32_t *v) { return *v = uint32_t(fiio::ReadLE16(r)), 0; },
         [](FIReader *r, uint32_t *v) { return *v = uint32_t(FIReadLE16(r)), 0; }},
        {"BE16", [](FIReader *r, uint32_t *v) { return *v = uint32_t(fiio::ReadBE16(r)), 0; },
         [](FIReader *r, uint32_t *v) { return *v = uint32_t(FIReadBE16(r)), 0; }},
        {"LE32", [](FIReader *r, uint32_t *v) { return fiio::ReadLE32(r, v); },
         [](FIReader *r, uint32_t *v) { return FIReadLE32(r, v); }},
        {"BE32", [](FIReader *r, uint32_t *v) { return fiio::ReadBE32(r, v); },
         [](FIReader *r, uint32_t *v) { return FIReadBE32(r, v); }},
        {"skip of 12", [](FIReader *r, uint32_t *) { return fiio::Skip(r, 12); },
         [](FIReader *r, uint32_t *) { return FISkipBytes(r, 12); }},
    };
    for (const Word &w : words)
        for (bool held : {false, true})
            for (uint32_t at : {0u, 2035u, 2036u, 2037u, 2043u, 2044u, 2045u, 2046u, 2047u, 2048u, 2054u,
                                2055u, 2056u, 2057u, 2058u}) {
                auto run = [&](bool quick) {
                    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "x.bin"};
                    IOObject *io = nullptr;
                    EXPECT_EQ(IOOpen(&io, IOSPEC_MEMORY, &spec, 0), 0);
                    fitest::InIdentification id(io);
                    FIReader *r = id.reader();
                    if (held) FIHeadCacheFill(id.ctx.head, kHeadCacheSize);
                    else id.ctx.head.io = nullptr;  // no head: the reader reads its host
                    for (uint32_t i = 0; i < at; ++i) FIGetByte(r);  // the window as the reads leave it
                    uint32_t value = 0xDEADBEEF;
                    int32_t result = quick ? w.quick(r, &value) : w.full(r, &value);
                    std::vector<uint32_t> after = {uint32_t(result), value, FIReaderTell(r), FIGetByte(r)};
                    io->Close(io);
                    return after;
                };
                EXPECT_EQ(run(true), run(false)) << w.name << " at " << at << (held ? ", head held" : "");
            }
}

// The head found without a call is the one FIHeadOf finds: the
// identification's for its own reader, none for a reader outside one or
// for a reader of another host within it.
TEST(CheckerGates, HeldHeadIsTheReadersHead) {
    const std::vector<uint8_t> bytes = Bytes(Text(100));
    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "x.bin"};
    IOObject *io = nullptr, *other = nullptr;
    ASSERT_EQ(IOOpen(&io, IOSPEC_MEMORY, &spec, 0), 0);
    ASSERT_EQ(IOOpen(&other, IOSPEC_MEMORY, &spec, 0), 0);
    fitest::InIdentification id(io);
    FIReader *own = id.reader();
    FIReader *outside = FIReaderCreate(io);
    FIReader elsewhere;
    FIReaderInit(&elsewhere, other, &id.ctx);
    for (const FIReader *r : {static_cast<const FIReader *>(own), static_cast<const FIReader *>(outside),
                              static_cast<const FIReader *>(&elsewhere)})
        EXPECT_EQ(FIHeldHead(r), FIHeadOf(r));
    EXPECT_EQ(FIHeldHead(own), &id.ctx.head);
    FIReaderFree(outside);
    io->Close(io);
    other->Close(other);
}

// The bytes the head holds, taken in place, are FIHeadSpan's: the same
// bytes and count, or none, whatever the head holds already, for requests
// within it, at its end and past it, and for readers without a head.
TEST(CheckerGates, HeldSpanIsTheHeadSpan) {
    for (size_t n : {0, 50, 3000, 20000})
        for (uint32_t held : {0u, kReaderWindowSize, kHeadCacheSize})
            for (uint32_t want : {0u, 1u, 82u, 2048u, 2049u, 4096u, kHeadCacheSize, kHeadCacheSize + 1})
                for (bool withHead : {true, false}) {
                    const std::vector<uint8_t> bytes = Bytes(Text(n));
                    auto run = [&](bool inPlace) {
                        IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "x.bin"};
                        IOObject *io = nullptr;
                        EXPECT_EQ(IOOpen(&io, IOSPEC_MEMORY, &spec, 0), 0);
                        fitest::InIdentification id(io);
                        FIHeadCacheFill(id.ctx.head, held);
                        if (!withHead) id.ctx.head.io = nullptr;
                        std::span<const uint8_t> span =
                            inPlace ? FIHeldSpan(id.reader(), want) : FIHeadSpan(id.reader(), want);
                        std::vector<uint8_t> got(span.begin(), span.end());
                        bool none = span.data() == nullptr;
                        io->Close(io);
                        return std::pair(none, got);
                    };
                    EXPECT_EQ(run(true), run(false)) << n << " bytes, " << held << " held, " << want << " wanted"
                                                     << (withHead ? "" : ", no head");
                }
}

// The first block from the head with the host standing anywhere before:
// at the block's end already (as a block checker before leaves it), short
// of it, past it, at 0; the same bytes and the host in the same place as
// a seek to 0 and FIRawBlock.
TEST(CheckerGates, FirstBlockWhereverTheHostStands) {
    for (size_t n : {0, 100, 512, 2000, 5000})
        for (uint16_t size : {uint16_t(512), uint16_t(2000), uint16_t(4096)})
            for (uint32_t hostAt : {0u, 1u, 100u, 512u, 2000u, 4096u, 9999u}) {
                const std::vector<uint8_t> bytes = Bytes(Text(n));
                auto run = [&](bool first) {
                    IOMemorySpec spec{bytes.data(), uint32_t(bytes.size()), "x.bin"};
                    IOObject *io = nullptr;
                    EXPECT_EQ(IOOpen(&io, IOSPEC_MEMORY, &spec, 0), 0);
                    fitest::InIdentification id(io);
                    FIHeadCacheFill(id.ctx.head, kHeadCacheSize);
                    io->Seek(io, IOSEEK_SET, int32_t(hostAt));
                    uint16_t got = 0;
                    const uint8_t *block = nullptr;
                    if (first) {
                        block = FIRawFirstBlock(id.reader(), size, &got);
                    } else if (FIRawSeek(io, 0, IOSEEK_SET) == 0) {
                        block = FIRawBlock(id.reader(), size, &got);
                    }
                    uint32_t host = 0;
                    io->Tell(io, &host);
                    std::vector<uint8_t> delivered;
                    if (block != nullptr) delivered.assign(block, block + got);
                    io->Close(io);
                    return std::tuple(block != nullptr, delivered, host);
                };
                EXPECT_EQ(run(true), run(false)) << n << " bytes, " << size << " asked, host at " << hostAt;
            }
}

}  // namespace
