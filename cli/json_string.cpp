/*
 * Builds JSON strings and the two helpers a caller needs to keep malformed input lossless.
 * AppendWellFormed does the UTF-8 walk and AppendEscapedAscii the ASCII escapes; a caller tests
 * with IsWellFormedUtf8 and adds Hex when it fails.
 */
#include "json_string.h"

#include <cstdint>

#include "utf8.h"

namespace fid {
namespace {

constexpr const char kHexDigits[] = "0123456789abcdef";
constexpr unsigned char kFirstPrintable = 0x20;

void AppendEscapedAscii(std::string &out, unsigned char c) {
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        default: break;
    }
    if (c < kFirstPrintable || c == 0x7F) {
        out += "\\u00";
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 0xF];
        return;
    }
    out += char(c);
}

}  // namespace

void AppendJsonString(std::string &out, std::string_view bytes) {
    out += '"';
    AppendWellFormed(out, bytes, AppendEscapedAscii);
    out += '"';
}

bool IsWellFormedUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        size_t n = Utf8SequenceLength(bytes);
        // Zero means no well-formed sequence starts here; going on would remove nothing and loop
        // forever.
        if (n == 0) return false;
        bytes.remove_prefix(n);
    }
    return true;
}

std::string Hex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        // Where char is signed, a byte such as 0xE9 would be negative and index before the table;
        // unsigned, it gives "e9".
        auto c = static_cast<unsigned char>(ch);
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 0xF];
    }
    return out;
}

}  // namespace fid
