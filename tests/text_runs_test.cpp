// The searches for the end of a run of plain or of ASCII text against the
// byte-by-byte rules, in every form of the scan: every length up to a few
// turns of blocks and around 4096, a byte of each value next to a text
// edge at every place, in data that ends where the buffer does (so that a
// sanitizer sees any read past it).
#include "io/text_runs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "io/head_cache.h"
#include "support/lane_forms.h"

namespace {

struct Kind {
    const char *name;
    uint32_t (*search)(const uint8_t *, uint32_t, uint32_t);
    bool (*isText)(uint8_t);
};

constexpr bool PlainByte(uint8_t b) { return FIIsPlainTextByte(b); }
constexpr bool AsciiByte(uint8_t b) { return FIIsAsciiTextByte(b); }

const Kind kKinds[] = {{"plain", FIFirstNotPlainText, PlainByte}, {"ASCII", FIFirstNotAsciiText, AsciiByte}};

uint32_t FirstNotByRule(const Kind &kind, const uint8_t *p, uint32_t from, uint32_t length) {
    uint32_t i = from;
    while (i < length && kind.isText(p[i])) ++i;
    return i;
}

TEST(TextRuns, EndWhereTheByteByByteRulesEndThemInEveryForm) {
    // Each side of every edge of the text bytes, and the top of the range.
    const uint8_t values[] = {0x00, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF};
    // Text with a tab and a CR in every block, and text without, which the
    // scan takes in longer strides.
    const std::string texts[] = {"Text\tof\r\nlines ~ }\n", "Lines of plain words ~ {DEL-free}\n"};
    std::vector<uint32_t> lengths;
    for (uint32_t n = 0; n <= 300; ++n) lengths.push_back(n);
    for (uint32_t n = 4064; n <= 4130; ++n) lengths.push_back(n);
    fitest::InEachLaneForm([&](const char *form) {
        for (const std::string &text : texts)
            for (uint32_t length : lengths) {
                std::unique_ptr<uint8_t[]> bytes(new uint8_t[length]);
                uint8_t *p = bytes.get();
                for (uint32_t i = 0; i < length; ++i) p[i] = uint8_t(text[i % text.size()]);
                std::vector<uint32_t> places;
                for (uint32_t at = 0; at < length && at < 300; ++at) places.push_back(at);
                for (uint32_t back = 1; back <= 300 && back <= length && length - back >= 300; ++back)
                    places.push_back(length - back);
                for (const Kind &kind : kKinds) {
                    for (uint32_t from : {0u, 37u}) {
                        if (from > length) continue;
                        ASSERT_EQ(kind.search(p, from, length), length)
                            << form << ", " << kind.name << ", length " << length;
                    }
                    for (uint32_t at : places) {
                        // Every value up to a little past four blocks, the two
                        // nearest the printable range's ends on the rest.
                        for (uint8_t value : values) {
                            if (length > 130 && value != 0x1F && value != 0x7F) continue;
                            const uint8_t kept = p[at];
                            p[at] = value;
                            for (uint32_t from : {0u, 37u}) {
                                if (from > at) continue;  // the bytes before `from` must be text
                                ASSERT_EQ(kind.search(p, from, length), FirstNotByRule(kind, p, from, length))
                                    << form << ", " << kind.name << ", length " << length << " of \""
                                    << text.substr(0, 4) << "\", " << int(value) << " at " << at << ", from " << from;
                            }
                            p[at] = kept;
                        }
                    }
                }
            }
    });
}

}  // namespace
