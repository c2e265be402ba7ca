// JSON by a syntactic check of the head: nesting, numbers, strings and
// literals, a value cut by the end of the head, and what is not JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/json.h"

namespace {

std::span<const uint8_t> Span(const std::string &s) {
    return {reinterpret_cast<const uint8_t *>(s.data()), s.size()};
}

struct JsonCase {
    const char *what;
    std::string text;
    bool cut;  // the file goes on past these bytes
    bool json;
};

std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

const std::vector<JsonCase> kJsonCases = {
    {"empty object", "{}", false, true},
    {"empty array with white space", " \n[ ]\n", false, true},
    {"object of every kind of value",
     "{\"s\": \"x\\\"y\\\\\\u00e9\\n\", \"n\": -12.5e+3, \"z\": 0, \"t\": true, \"f\": false, \"u\": null,"
     " \"a\": [1, [2, {}], {\"k\": []}]}\n",
     false, true},
    {"numbers", "[0, -0, 1.0, 2e10, 3E-2, 12345678901234567890, -0.5]", false, true},
    {"UTF-8 in strings", "{\"name\": \"caf\xC3\xA9\"}", false, true},
    {"nested 256 deep", Nested(256), false, true},
    {"nested 257 deep", Nested(257), false, false},
    // Cut by the end of the head, at every kind of place.
    {"cut after a comma", "{\"a\": 1,", true, true},
    {"cut inside a key", "{\"a\": 1, \"lo", true, true},
    {"cut inside an escape", "[\"x\\u00", true, true},
    {"cut inside a number", "[1, 2.", true, true},
    {"cut after an exponent sign", "[1e-", true, true},
    {"cut inside a literal", "[tr", true, true},
    {"cut after a colon", "{\"a\":", true, true},
    {"the same, as a whole file", "{\"a\":", false, false},
    {"whole file, array left open", "[1, 2", false, false},
    {"whole file, number at the very end of an open array", "[1", false, false},
    // Not JSON.
    {"bare number", "42\n", false, false},
    {"bare string", "\"word\"", false, false},
    {"INI section", "[section]\nkey=value\n", false, false},
    {"trailing comma in array", "[1, 2,]", false, false},
    {"trailing comma in object", "{\"a\": 1,}", false, false},
    {"unquoted key", "{a: 1}", false, false},
    {"single-quoted string", "['a']", false, false},
    {"leading zero", "[01]", false, false},
    {"leading plus", "[+1]", false, false},
    {"dot without digits", "[1.]", false, false},
    {"exponent without digits", "[1e]", false, false},
    {"bad escape", "[\"\\x41\"]", false, false},
    {"short unicode escape", "[\"\\u12g4\"]", false, false},
    {"raw tab in string", "[\"a\tb\"]", false, false},
    {"mismatched brackets", "[1}", false, false},
    {"close without open", "{}}", false, false},
    {"two values (JSON Lines)", "{\"a\":1}\n{\"b\":2}\n", false, false},
    {"misspelt literal", "[nul]", false, false},
    {"missing colon", "{\"a\" 1}", false, false},
    {"value after a key with a comma", "{\"a\", 1}", false, false},
    {"JavaScript comment", "{ // x\n}", false, false},
    {"empty", "", false, false},
    {"empty, cut", "", true, false},
};

TEST(Json, SyntacticCheckOfTheHead) {
    for (const JsonCase &c : kJsonCases) EXPECT_EQ(fitext::LooksLikeJson(Span(c.text), c.cut), c.json) << c.what;
}

// Strings and white space are passed sixteen bytes at a time. Whatever
// ends or breaks them must be met wherever it stands: at every lane of a
// run of every length up to past two blocks, and where the head cuts it.
TEST(Json, StringsAndSpaceAtEveryLane) {
    struct Mark {
        const char *what;
        std::string bytes;
        bool json;  // in the middle of a string
    };
    const Mark inString[] = {
        {"plain letters", "bc", true},       {"escaped quote", "\\\"", true}, {"escaped backslash", "\\\\", true},
        {"unicode escape", "\\u00e9", true}, {"UTF-8", "\xC3\xA9", true},    {"any high byte", "\xFF", true},
        {"DEL", "\x7F", true},               {"raw control", "\x01", false},   {"raw 0x1F", "\x1F", false},
        {"raw line feed", "\n", false},      {"bad escape", "\\x", false},    {"early quote", "\"x", false},
    };
    for (size_t before = 0; before <= 40; ++before)
        for (const Mark &m : inString) {
            const std::string text = "{\"" + std::string(before, 'a') + m.bytes + std::string(40 - before, 'z') + "\": 1}";
            EXPECT_EQ(fitext::LooksLikeJson(Span(text), false), m.json) << m.what << " after " << before;
            // The head cut anywhere before the mark leaves the string open, and well formed.
            for (size_t cut = 2; cut <= 2 + before; ++cut)
                EXPECT_TRUE(fitext::LooksLikeJson(Span(text.substr(0, cut)), true)) << m.what << ", cut at " << cut;
        }
    const Mark inSpace[] = {
        {"spaces only", "  ", true}, {"tab", "\t", true},       {"CR LF", "\r\n", true},
        {"form feed", "\x0C", false}, {"a letter", "x", false}, {"NUL", std::string(1, '\0'), false},
    };
    for (size_t before = 0; before <= 40; ++before)
        for (const Mark &m : inSpace) {
            const std::string space = std::string(before, ' ') + m.bytes + std::string(40 - before, '\n');
            const std::string text = "[1," + space + "2" + space + "]" + space;
            EXPECT_EQ(fitext::LooksLikeJson(Span(text), false), m.json) << m.what << " after " << before;
            const std::string cut = "[1," + std::string(before, ' ');
            EXPECT_TRUE(fitext::LooksLikeJson(Span(cut), true)) << "cut in the space after " << before;
            EXPECT_FALSE(fitext::LooksLikeJson(Span(cut), false)) << "whole file ending in the space after " << before;
        }
}

}  // namespace
