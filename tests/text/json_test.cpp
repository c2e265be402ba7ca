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

}  // namespace
