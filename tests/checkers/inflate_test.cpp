// The DEFLATE decoder on streams that Python's zlib wrote (a stored block,
// a fixed-code block, a dynamic-code block), each then cut short at every
// length and damaged at every byte; and on hand-made blocks that break one
// rule each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checkers/archives/inflate.h"

namespace {

using fizip::Inflate;
using fizip::InflateEnd;
using Bytes = std::vector<uint8_t>;

Bytes FromHex(const std::string &hex) {
    Bytes b;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return b;
}

// zlib.compressobj(9, DEFLATED, -15, 9, strategy) over the text, flushed.
const Bytes kStored = FromHex("010300fcff616263");                  // level 0: "abc"
const Bytes kFixed = FromHex("cb48cdc9c957c8402701");               // Z_FIXED: "hello hello hello hello"
const Bytes kDynamic = FromHex(
    "add43d0ec3200c86e1ab201f20c4fdaf04c9d0bdedd00ba0c603520288a0fedcbe443d403b7c23b6fc4e8f30fd6b1ad543f2ec63b0c44d4b"
    "7d676eef2473672e759efd20eaea7239bb492ce967cc834ef5dd36f592d4298622a12c17965c4aa3bfbb525b7ad9ea1f0d06345680c61ad0"
    "d8001a5b40630768ec018d03a071441883404548650455465865045646686504574678650458fe53acfefeb01f");

std::string DynamicText() {
    std::string t = "<?xml version=\"1.0\"?><Types>";
    for (int i = 0; i < 20; ++i)
        t += "<Override PartName=\"/word/part" + std::to_string(i) + ".xml\" ContentType=\"application/xml\"/>";
    return t + "</Types>";
}

std::string Decompress(const Bytes &in, size_t room, InflateEnd *end) {
    std::vector<uint8_t> out(room);
    fizip::Inflated got = Inflate(in, out);
    *end = got.end;
    EXPECT_LE(got.length, room);
    return std::string(out.begin(), out.begin() + std::ptrdiff_t(got.length));
}

TEST(Inflate, DecodesWhatZlibWrote) {
    const struct {
        const char *what;
        const Bytes &in;
        std::string text;
    } rows[] = {
        {"stored block", kStored, "abc"},
        {"fixed codes", kFixed, "hello hello hello hello"},
        {"dynamic codes", kDynamic, DynamicText()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        InflateEnd end{};
        EXPECT_EQ(Decompress(row.in, 4096, &end), row.text);
        EXPECT_EQ(end, InflateEnd::kFinished);
        // A smaller buffer keeps the start.
        EXPECT_EQ(Decompress(row.in, 2, &end), row.text.substr(0, 2));
        EXPECT_EQ(end, InflateEnd::kFull);
    }
}

TEST(Inflate, CutShortAtEveryLengthStopsWithWhatItHas) {
    for (const Bytes *stream : {&kStored, &kFixed, &kDynamic}) {
        for (size_t n = 0; n < stream->size(); ++n) {
            Bytes cut(stream->begin(), stream->begin() + std::ptrdiff_t(n));
            InflateEnd end{};
            std::string text = Decompress(cut, 4096, &end);
            EXPECT_NE(end, InflateEnd::kFull) << n;
            if (stream == &kDynamic) {
                EXPECT_EQ(text, DynamicText().substr(0, text.size())) << n;
            }
        }
    }
}

TEST(Inflate, DamageAnywhereStaysInsideTheBuffers) {
    for (const Bytes *stream : {&kStored, &kFixed, &kDynamic}) {
        for (size_t at = 0; at < stream->size(); ++at) {
            for (uint8_t flip : {0x01, 0x10, 0xFF}) {
                Bytes damaged = *stream;
                damaged[at] ^= flip;
                InflateEnd end{};
                Decompress(damaged, 512, &end);
            }
        }
    }
}

TEST(Inflate, EachBrokenRuleIsDamage) {
    const struct {
        const char *what;
        Bytes in;
    } rows[] = {
        {"nothing at all", {}},
        {"reserved block type", {0x07}},
        {"stored length and its complement disagree", {0x01, 0x03, 0x00, 0xFC, 0xFE, 'a', 'b', 'c'}},
        {"stored block longer than the input", {0x01, 0x05, 0x00, 0xFA, 0xFF, 'a', 'b'}},
        // A fixed block whose first code is a match: length 3 (code 257,
        // seven zero bits then a one), distance 1, before any byte.
        {"match before the data's start", {0x03, 0x02, 0x00}},
        // A dynamic block asking for 287 literal codes (HLIT 30).
        {"more literal codes than there are", {0xF5, 0x00}},
        {"last block missing", {0x00, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c'}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        InflateEnd end{};
        Decompress(row.in, 64, &end);
        EXPECT_EQ(end, InflateEnd::kDamaged);
    }
}

}  // namespace
