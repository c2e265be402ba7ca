#include "text/json.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "io/byte_scan.h"

namespace fitext {
namespace {

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(uint8_t c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

constexpr uint8_t kFirstUnescaped = 0x20;
constexpr size_t kUnicodeEscapeDigits = 4;
constexpr uint8_t kSpaces[] = {' ', '\t', '\n', '\r'};

// Index from `from` of the first byte that ends a string's run of plain
// characters: a quote, a backslash or a control character; n when none does.
size_t PlainStringEnd(const uint8_t *p, size_t from, size_t n) {
    size_t i = from;
#if FI_SCAN_IN_LANES
    using namespace fiscan;
    for (; i + kLanes <= n; i += kLanes) {
        Lanes block;
        std::memcpy(&block, p + i, kLanes);
        Lanes stop = (Lanes)(block == uint8_t('"')) | (Lanes)(block == uint8_t('\\')) |
                     (Lanes)(block < Splat(kFirstUnescaped));
        if (size_t lane = FirstLane(stop); lane != kLanes) return i + lane;
    }
#endif
    while (i < n && p[i] != '"' && p[i] != '\\' && p[i] >= kFirstUnescaped) ++i;
    return i;
}

// How a token ended: well formed (at is just past it), ill formed, or cut
// off by the end of the bytes while still well formed so far.
enum class Token : uint8_t { Ok, Bad, Cut };

struct Scanner {
    std::span<const uint8_t> bytes;
    size_t at = 0;

    bool AtEnd() const { return at >= bytes.size(); }
    uint8_t Peek() const { return bytes[at]; }
    // White space between tokens is mostly one space, or a line feed and an indent.
    void SkipSpace() {
        if (AtEnd() || !IsSpace(bytes[at])) return;
        ++at;
        at += FIFindNoneOf(bytes.data() + at, bytes.size() - at, kSpaces);
    }

    // From the opening quote.
    Token String() {
        ++at;
        while (!AtEnd()) {
            at = PlainStringEnd(bytes.data(), at, bytes.size());
            if (AtEnd()) break;
            uint8_t c = bytes[at++];
            if (c == '"') return Token::Ok;
            if (c < kFirstUnescaped) return Token::Bad;
            if (c != '\\') continue;
            if (AtEnd()) return Token::Cut;
            uint8_t e = bytes[at++];
            if (e == 'u') {
                for (size_t k = 0; k < kUnicodeEscapeDigits; ++k, ++at) {
                    if (AtEnd()) return Token::Cut;
                    if (!IsHexDigit(bytes[at])) return Token::Bad;
                }
            } else if (std::string_view("\"\\/bfnrt").find(char(e)) == std::string_view::npos) {
                return Token::Bad;
            }
        }
        return Token::Cut;
    }

    // At least one digit; false when there is none.
    bool Digits() {
        size_t from = at;
        while (!AtEnd() && IsDigit(bytes[at])) ++at;
        return at > from;
    }

    // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    Token Number() {
        if (Peek() == '-') ++at;
        if (AtEnd()) return Token::Cut;
        if (Peek() == '0') ++at;
        else if (!Digits()) return Token::Bad;
        if (AtEnd()) return Token::Cut;
        if (Peek() == '.') {
            ++at;
            if (!Digits()) return AtEnd() ? Token::Cut : Token::Bad;
            if (AtEnd()) return Token::Cut;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++at;
            if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++at;
            if (!Digits()) return AtEnd() ? Token::Cut : Token::Bad;
        }
        return AtEnd() ? Token::Cut : Token::Ok;
    }

    Token Literal(std::string_view word) {
        for (char w : word) {
            if (AtEnd()) return Token::Cut;
            if (bytes[at++] != uint8_t(w)) return Token::Bad;
        }
        return Token::Ok;
    }

    // A string, number or literal; containers are opened by the caller.
    Token Scalar() {
        uint8_t c = Peek();
        if (c == '"') return String();
        if (c == '-' || IsDigit(c)) return Number();
        if (c == 't') return Literal("true");
        if (c == 'f') return Literal("false");
        if (c == 'n') return Literal("null");
        return Token::Bad;
    }
};

// Which containers are open, innermost last: a bit per level, set for an object.
struct Nesting {
    static constexpr uint32_t kWordBits = 64;
    uint64_t bits[kMaxJsonDepth / kWordBits] = {};
    uint32_t depth = 0;

    bool Push(bool object) {
        if (depth >= kMaxJsonDepth) return false;
        uint64_t mask = uint64_t{1} << (depth % kWordBits);
        if (object) bits[depth / kWordBits] |= mask;
        else bits[depth / kWordBits] &= ~mask;
        ++depth;
        return true;
    }
    bool InObject() const { return (bits[(depth - 1) / kWordBits] >> ((depth - 1) % kWordBits)) & 1; }
};

// What may come next.
enum class Expect : uint8_t { Value, ValueOrClose, KeyOrClose, Key, Colon, CommaOrClose, Nothing };

}  // namespace

bool LooksLikeJson(std::span<const uint8_t> body, bool cut) {
    Scanner s{body};
    Nesting open;
    s.SkipSpace();
    if (s.AtEnd() || (s.Peek() != '{' && s.Peek() != '[')) return false;
    Expect expect = Expect::Value;
    for (;;) {
        s.SkipSpace();
        if (s.AtEnd()) return expect == Expect::Nothing || cut;
        uint8_t c = s.Peek();
        switch (expect) {
            case Expect::Nothing:
                return false;
            case Expect::Colon:
                if (c != ':') return false;
                ++s.at;
                expect = Expect::Value;
                continue;
            case Expect::CommaOrClose:
                if (c == ',') {
                    ++s.at;
                    expect = open.InObject() ? Expect::Key : Expect::Value;
                    continue;
                }
                break;  // a closing bracket, below
            case Expect::Key:
            case Expect::KeyOrClose:
                if (c == '"') {
                    Token t = s.String();
                    if (t != Token::Ok) return t == Token::Cut && cut;
                    expect = Expect::Colon;
                    continue;
                }
                if (expect == Expect::Key) return false;
                break;
            case Expect::Value:
            case Expect::ValueOrClose:
                if (c == '{' || c == '[') {
                    if (!open.Push(c == '{')) return false;
                    ++s.at;
                    expect = c == '{' ? Expect::KeyOrClose : Expect::ValueOrClose;
                    continue;
                }
                if (c != ']' || expect == Expect::Value) {
                    Token t = s.Scalar();
                    if (t != Token::Ok) return t == Token::Cut && cut;
                    expect = Expect::CommaOrClose;
                    continue;
                }
                break;
        }
        // A closing bracket, where one may come: it must match the open container.
        bool closesObject = c == '}' && open.InObject();
        bool closesArray = c == ']' && !open.InObject();
        if (!closesObject && !closesArray) return false;
        if (expect == Expect::ValueOrClose && !closesArray) return false;
        if (expect == Expect::KeyOrClose && !closesObject) return false;
        ++s.at;
        --open.depth;
        expect = open.depth == 0 ? Expect::Nothing : Expect::CommaOrClose;
    }
}

}  // namespace fitext
