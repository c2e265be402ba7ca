#include "json_string.h"

#include <cstdint>

namespace fid {
namespace {

constexpr const char *kReplacement = "\xEF\xBF\xBD";   // U+FFFD in UTF-8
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

// Length of the well-formed UTF-8 sequence at the start of s, or 0 when it
// does not start with one (overlong forms, surrogates and values past
// U+10FFFF are not well-formed).
size_t Utf8SequenceLength(std::string_view s) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    auto continuation = [&](size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
    unsigned char b0 = byte(0);
    if (b0 < 0x80) return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) return continuation(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        if (b0 == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
        if (b0 == 0xED && byte(1) > 0x9F) return 0;   // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (b0 == 0xF0 && byte(1) < 0x90) return 0;   // overlong
        if (b0 == 0xF4 && byte(1) > 0x8F) return 0;   // past U+10FFFF
        return 4;
    }
    return 0;
}

void AppendJsonString(std::string &out, std::string_view bytes) {
    out += '"';
    while (!bytes.empty()) {
        size_t n = Utf8SequenceLength(bytes);
        if (n == 0) {
            out += kReplacement;
            n = 1;
        } else if (n == 1) {
            AppendEscapedAscii(out, static_cast<unsigned char>(bytes[0]));
        } else {
            out.append(bytes.substr(0, n));
        }
        bytes.remove_prefix(n);
    }
    out += '"';
}

bool IsWellFormedUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        size_t n = Utf8SequenceLength(bytes);
        if (n == 0) return false;
        bytes.remove_prefix(n);
    }
    return true;
}

std::string Hex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 0xF];
    }
    return out;
}

}  // namespace fid
