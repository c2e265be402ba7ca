// The text heuristic's scan reads ordinary text a block at a time. Its
// counts must be those of the rules applied one character at a time through
// the reader, with the two look-ahead slots a CR fills: that scan is kept
// here as it reads, and both run on text with every kind of line ending,
// control character and high byte, placed at every offset in and around a
// block and at the ends of the data and of the scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/reader.h"
#include "support/counting_object.h"
#include "support/identification.h"
#include "support/identify.h"
#include "text/text_scan.h"

namespace {

constexpr uint16_t kEmpty = 0xFFFF;

struct Slots {
    uint16_t first = kEmpty, second = kEmpty;
    uint16_t Take(FIReader *r) {
        uint16_t c;
        if (first != kEmpty) { c = first; first = kEmpty; }
        else if (second != kEmpty) { c = second; second = kEmpty; }
        else c = FIGetByte(r);
        return c;
    }
};

// endEndsScan: n is the scan limit only, and the end of the data ends the scan.
FITextCounts CountThroughReader(const std::vector<uint8_t> &bytes, uint32_t n, bool endEndsScan,
                                uint32_t *position) {
    fitest::CountingObject obj(bytes);
    FIReader *r = FIReaderCreate(&obj.io);
    FITextCounts k;
    Slots ahead;
    for (uint32_t i = 0; n > 1 && i < n - 1;) {
        uint16_t c = ahead.Take(r);
        if (c == 0xFFFF && endEndsScan) break;
        if (c == 0x0D) {
            uint16_t a = ahead.Take(r), b = ahead.Take(r);
            ahead.first = a;
            ahead.second = b;
            if (a == 0x0D && b == 0x0A) { ++k.crcrlf; ahead.first = ahead.second = kEmpty; i += 2; }
            else if (a == 0x0A) { ++k.crlf; ahead.first = kEmpty; i += 1; }
            else ++k.cr;
        } else if (c == 0x0A) ++k.lf;
        else if (c < 0x20) {
            if (c != 0x08 && c != 0x09 && c != 0x12) { k.stop = 1; break; }
        } else if (c == 0x20) ++k.spaces;
        else if (c == 0x40) ++k.at;
        if (c < 0x80) ++k.low; else ++k.high;
        ++i;
    }
    *position = FIReaderTell(r);
    FIReaderFree(r);
    return k;
}

std::vector<std::vector<uint8_t>> Inputs() {
    std::vector<std::vector<uint8_t>> inputs;
    std::string prose = "Words and spaces, a tab\there, an @ sign\nand line feeds.\n";
    std::vector<uint8_t> text;
    while (text.size() < 4200) text.insert(text.end(), prose.begin(), prose.end());
    const std::vector<std::string> marks = {"\r", "\r\n", "\r\r\n", "\r\r", "\n\r", "\x80", "\xFF", "\x0C",
                                            "\x00", "\x08", "\x12", "\x1F", "\x7F", "@", " ", "\t"};
    const size_t places[] = {0, 1, 2, 14, 15, 16, 17, 31, 32, 100, 4078, 4079, 4080, 4092, 4093, 4094, 4095, 4096};
    for (const std::string &m : marks)
        for (size_t at : places) {
            std::vector<uint8_t> v = text;
            for (size_t j = 0; j < m.size() && at + j < v.size(); ++j) v[at + j] = uint8_t(m[j]);
            inputs.push_back(v);
            for (size_t cut : {at + 1, at + 2, at + m.size() + 1})
                if (cut <= v.size()) inputs.emplace_back(v.begin(), v.begin() + long(cut));
        }
    for (size_t len = 0; len < 40; ++len) inputs.emplace_back(text.begin(), text.begin() + long(len));
    // Dense mixtures, so that most blocks take the exact rules.
    uint32_t seed = 15;
    for (int k = 0; k < 200; ++k) {
        std::vector<uint8_t> v(size_t(k * 23 % 4300));
        for (uint8_t &b : v) {
            seed = seed * 1103515245u + 12345u;
            const uint8_t alphabet[] = {'a', 'b', ' ', '@', '\r', '\n', '\t', 0x80, 0x0C, 'z', 'e', ' '};
            b = (seed >> 16) % 40 < 36 ? uint8_t('a' + (seed >> 20) % 26) : alphabet[(seed >> 8) % sizeof alphabet];
        }
        inputs.push_back(v);
    }
    return inputs;
}

// Plain text only (tab, LF, CR, 0x20 to 0x7F), with runs of CR and LF
// placed on every side of the scan's last character and of the file's end,
// in files shorter than, as long as and longer than the scan.
std::vector<std::vector<uint8_t>> PlainInputs() {
    std::vector<std::vector<uint8_t>> inputs;
    const std::string prose = "plain words\tand @ signs, a DEL \x7F, and line feeds\n";
    std::vector<uint8_t> text;
    while (text.size() < 4200) text.insert(text.end(), prose.begin(), prose.end());
    const std::vector<std::string> runs = {"\r", "\r\n", "\r\r\n", "\r\r", "\r\r\r\n", "\n\r", "\r\r\r", "\r\n\r"};
    std::vector<size_t> sizes;
    for (size_t size = 0; size < 12; ++size) sizes.push_back(size);
    for (size_t size = 4088; size < 4102; ++size) sizes.push_back(size);
    sizes.push_back(4200);
    for (size_t size : sizes) {
        const std::vector<uint8_t> v(text.begin(), text.begin() + long(size));
        // Each run ends anywhere from three before to two after the file's
        // end, and the scan's last character (4094).
        for (size_t end : {size, std::min<size_t>(size, 4095)})
            for (const std::string &run : runs)
                for (size_t after = end + 2; after + 3 >= end && after + 1 > run.size(); --after) {
                    std::vector<uint8_t> w = v;
                    for (size_t j = 0, at = after + 1 - run.size(); j < run.size(); ++j, ++at)
                        if (at < w.size()) w[at] = uint8_t(run[j]);
                    inputs.push_back(w);
                }
    }
    return inputs;
}

// Where a scan of plain text reads to, found from its last characters
// alone, must be where the full scan reads to; and the full scan stops
// nowhere and counts no high character in such text.
TEST(TextScan, PlainTextReadsToWhereTheFullScanDoes) {
    for (const std::vector<uint8_t> &v : PlainInputs()) {
        const uint32_t size = uint32_t(v.size());
        for (bool endEndsScan : {false, true})
            for (uint32_t n : {std::min(size, 4096u), 4096u}) {
                if (n <= 1 || (!endEndsScan && size < n - 1)) continue;  // outside what it is for
                for (uint32_t held : {std::min(size, n - 1), std::min(size, n + 1)}) {
                    std::span<const uint8_t> bytes(v.data(), held);
                    FITextCounts full = FICountText(bytes, n, endEndsScan);
                    SCOPED_TRACE("size " + std::to_string(size) + ", n " + std::to_string(n) + ", held " +
                                 std::to_string(held) + (endEndsScan ? ", the end ends the scan" : ""));
                    EXPECT_EQ(full.stop, 0);
                    EXPECT_EQ(full.high, 0);
                    EXPECT_EQ(FIPlainTextReadTo(bytes, n, endEndsScan), full.readTo);
                }
            }
    }
}

TEST(TextScan, CountsAsOneCharacterAtATimeThroughTheReader) {
    struct Scan {
        uint32_t n;
        bool endEndsScan;
    };
    for (const std::vector<uint8_t> &v : Inputs()) {
        const uint32_t size = uint32_t(v.size());
        for (Scan scan : {Scan{std::min(size, 4096u), false}, Scan{4096u, false}, Scan{4096u, true}}) {
            uint32_t position = 0;
            FITextCounts want = CountThroughReader(v, scan.n, scan.endEndsScan, &position);
            std::span<const uint8_t> held(v.data(), std::min(size, scan.n + 1));
            FITextCounts got = FICountText(held, scan.n, scan.endEndsScan);
            SCOPED_TRACE("size " + std::to_string(size) + ", n " + std::to_string(scan.n) +
                         (scan.endEndsScan ? ", the end ends the scan" : ""));
            EXPECT_EQ(got.crlf, want.crlf);
            EXPECT_EQ(got.crcrlf, want.crcrlf);
            EXPECT_EQ(got.cr, want.cr);
            EXPECT_EQ(got.lf, want.lf);
            EXPECT_EQ(got.spaces, want.spaces);
            EXPECT_EQ(got.at, want.at);
            EXPECT_EQ(got.low, want.low);
            EXPECT_EQ(got.high, want.high);
            EXPECT_EQ(got.stop, want.stop);
            EXPECT_EQ(std::min(got.readTo, size), std::min(position, size));
        }
    }
}

// The driver hands the scan the head it holds; a host's own reader is read
// through. Both must decide alike.
TEST(TextScan, DecidesAlikeFromTheHeadAndThroughAReader) {
    for (const std::vector<uint8_t> &v : Inputs()) {
        fitest::CountingObject obj(v);
        FIReader *r = FIReaderCreate(&obj.io);
        uint16_t throughReader = 0;
        FIExtTextID(r, &throughReader);
        FIReaderFree(r);
        fitest::ScopedOptions options(1);
        IOMemorySpec spec{v.data(), uint32_t(v.size()), "file.zzz"};
        IOObject *io = nullptr;
        ASSERT_EQ(IOOpen(&io, IOSPEC_MEMORY, &spec, 1), 0);
        uint16_t fromDriver = 0;
        FIExplanation why{};
        FIIdHandleExplain(io, &fromDriver, &why);
        io->Close(io);
        if (why.decidedBy == FI_DECIDED_TEXT) {
            EXPECT_EQ(fromDriver, throughReader) << "size " << v.size();
        }
    }
}

// Within an identification the scan learns from the head whether the
// characters are all plain text, and then skips the counting. It must
// answer as the full scan does through a reader of its own, and leave the
// reader where that one does: whatever the head already knows, and when
// the end of the file cannot be found.
TEST(TextScan, DecidesFromThePlainHeadAsTheFullScanDoes) {
    std::vector<std::vector<uint8_t>> inputs = PlainInputs();
    for (std::vector<uint8_t> &v : Inputs()) inputs.push_back(std::move(v));
    for (const std::vector<uint8_t> &v : inputs)
        for (bool endSeekFails : {false, true}) {
            fitest::CountingObject direct(v);
            direct.failEndSeeks = endSeekFails;
            FIReader *r = FIReaderCreate(&direct.io);
            uint16_t want = 0;
            FIExtTextID(r, &want);
            const uint32_t wantPosition = FIReaderTell(r);
            FIReaderFree(r);
            for (uint32_t askedFirst : {0u, 1023u, 4096u}) {
                fitest::CountingObject obj(v);
                obj.failEndSeeks = endSeekFails;
                fitest::InIdentification id(&obj.io);
                if (askedFirst != 0) FIHeadAllPlain(id.reader(), askedFirst);
                uint16_t got = 0;
                FIExtTextID(id.reader(), &got);
                SCOPED_TRACE("size " + std::to_string(v.size()) + ", asked " + std::to_string(askedFirst) +
                             " first" + (endSeekFails ? ", no end" : ""));
                EXPECT_EQ(got, want);
                EXPECT_EQ(FIReaderTell(id.reader()), wantPosition);
            }
        }
}

}  // namespace
