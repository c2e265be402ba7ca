/*
 * Walks one cursor forward over the body, without copying or allocating: each string view in the
 * result points into the caller's bytes and lasts only as long as they do. ReadMarkupStart loops
 * over the constructs before the root, choosing a skipper by the opening characters, and hands the
 * cursor to ReadRootTag at the first start tag. Whichever step runs out of bytes ends the scan,
 * and the fields filled so far are returned as they are.
 */
#include "text/xml_root.h"

#include <cstddef>
#include <cstring>

namespace fitext {
namespace {

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// XML's name characters, with every non-ASCII byte let in as a letter.
bool IsNameStart(uint8_t c) { return IsLetter(c) || c == '_' || c == ':' || c >= 0x80; }
bool IsNameChar(uint8_t c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
uint8_t Lower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? uint8_t(c - 'A' + 'a') : c; }

// A position in the body; every step ends at its end.
struct Cursor {
    std::span<const uint8_t> bytes;
    size_t at = 0;

    bool AtEnd() const { return at >= bytes.size(); }
    // Reads 0 past the end, which matches no character tested for here, so callers can look ahead
    // without checking the length.
    uint8_t Peek(size_t ahead = 0) const { return at + ahead < bytes.size() ? bytes[at + ahead] : 0; }
    std::string_view Text(size_t from, size_t to) const {
        return {reinterpret_cast<const char *>(bytes.data()) + from, to - from};
    }

    void SkipSpace() {
        while (!AtEnd() && IsSpace(bytes[at])) ++at;
    }
    bool LooksAt(std::string_view word) const {
        // The subtraction cannot wrap, because no step leaves at beyond bytes.size().
        if (bytes.size() - at < word.size()) return false;
        for (size_t k = 0; k < word.size(); ++k)
            if (bytes[at + k] != uint8_t(word[k])) return false;
        return true;
    }
    // Only the body's byte is lowered, so word must be given in lower case.
    bool LooksAtIgnoringCase(std::string_view word) const {
        if (bytes.size() - at < word.size()) return false;
        for (size_t k = 0; k < word.size(); ++k)
            if (Lower(bytes[at + k]) != uint8_t(word[k])) return false;
        return true;
    }
    // Moves past the next occurrence of end; false (at the end) when there is none.
    // Looked for by its last character, which comments and instructions seldom hold.
    bool SkipPast(std::string_view end) {
        const size_t n = bytes.size();
        for (size_t last = at + end.size() - 1; last < n; ++last) {
            const void *found = std::memchr(bytes.data() + last, end.back(), n - last);
            if (found == nullptr) break;
            last = size_t(static_cast<const uint8_t *>(found) - bytes.data());
            // Steps back from the last character to where the whole of end would begin. With
            // "a-b-->" and "-->", the '>' is found at 5, at becomes 3, the text matches and the
            // cursor ends at 6.
            at = last + 1 - end.size();
            if (LooksAt(end)) {
                at = last + 1;
                return true;
            }
        }
        at = n;
        return false;
    }
    std::string_view Name() {
        size_t from = at;
        // An empty name leaves the cursor where it was.
        if (AtEnd() || !IsNameStart(bytes[at])) return {};
        while (!AtEnd() && IsNameChar(bytes[at])) ++at;
        return Text(from, at);
    }
};

// <!DOCTYPE name ... [internal subset] >: quoted strings and the bracketed
// subset may hold '>' of their own.
bool SkipDoctype(Cursor &c, MarkupStart &start) {
    c.at += std::string_view("<!doctype").size();
    c.SkipSpace();
    start.doctype = c.Name();
    size_t rest = c.at;
    uint8_t quote = 0;
    size_t depth = 0;
    for (; !c.AtEnd(); ++c.at) {
        uint8_t b = c.bytes[c.at];
        if (quote != 0) {
            if (b == quote) quote = 0;
        } else if (b == '"' || b == '\'') {
            quote = b;
        } else if (b == '[') {
            ++depth;
        } else if (b == ']' && depth > 0) {
            // A ']' with no open '[' is passed over, so depth cannot wrap below zero and hide the
            // closing '>'.
            --depth;
        } else if (b == '>' && depth == 0) {
            start.doctypeRest = c.Text(rest, c.at);
            ++c.at;
            return true;
        }
    }
    // Unclosed: the name stays in start.doctype, but doctypeRest is left empty.
    return false;
}

// name = "value" or name = 'value'; false at anything else.
bool ReadAttribute(Cursor &c, std::string_view &name, std::string_view &value) {
    name = c.Name();
    // This is also how a tag ends normally: '>' and '/' start no name, so the caller's loop stops
    // there.
    if (name.empty()) return false;
    c.SkipSpace();
    if (c.Peek() != '=') return false;
    ++c.at;
    c.SkipSpace();
    uint8_t quote = c.Peek();
    if (quote != '"' && quote != '\'') return false;
    size_t from = ++c.at;
    while (!c.AtEnd() && c.bytes[c.at] != quote) ++c.at;
    if (c.AtEnd()) return false;
    value = c.Text(from, c.at);
    ++c.at;
    return true;
}

std::string_view PrefixOf(std::string_view qualifiedName) {
    size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? std::string_view{} : qualifiedName.substr(0, colon);
}

// The root's start tag from its name on: the namespace bindings among its
// attributes, as far as the tag goes within the body.
void ReadRootTag(Cursor &c, MarkupStart &start) {
    start.root = c.Name();
    constexpr std::string_view kDefaultBinding = "xmlns", kPrefixBinding = "xmlns:";
    std::string_view prefix = PrefixOf(start.root);
    std::string_view prefixNamespace;
    for (;;) {
        c.SkipSpace();
        std::string_view name, value;
        if (!ReadAttribute(c, name, value)) break;
        if (name == kDefaultBinding) {
            start.defaultNamespace = value;
            // Set apart from the value, since xmlns="" declares a binding yet leaves
            // defaultNamespace empty.
            start.declaresNamespace = true;
        } else if (name.substr(0, kPrefixBinding.size()) == kPrefixBinding) {
            start.declaresNamespace = true;
            // For root "svg:svg", the attribute xmlns:svg="u" leaves "svg" after the first six
            // characters, which equals the prefix, so "u" is kept.
            if (!prefix.empty() && name.substr(kPrefixBinding.size()) == prefix) prefixNamespace = value;
        }
    }
    // Chosen after the loop because bindings may come in any order. A prefix with no binding read
    // gives an empty namespace, not the default one.
    start.rootNamespace = prefix.empty() ? start.defaultNamespace : prefixNamespace;
}

}  // namespace

std::string_view LocalName(std::string_view qualifiedName) {
    size_t colon = qualifiedName.find(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

MarkupStart ReadMarkupStart(std::span<const uint8_t> body) {
    MarkupStart start;
    Cursor c{body};
    c.SkipSpace();
    // The declaration, where there is one, is the very first thing.
    if (c.LooksAt("<?xml") && (IsSpace(c.Peek(5)) || c.Peek(5) == '?')) {
        start.declaration = true;
        if (!c.SkipPast("?>")) return start;
    }
    for (;;) {
        c.SkipSpace();
        if (c.AtEnd() || c.Peek() != '<') return start;
        if (c.LooksAt("<!--")) {
            if (!c.SkipPast("-->")) return start;
            start.prolog = true;
        } else if (c.LooksAt("<?")) {
            if (!c.SkipPast("?>")) return start;
            start.prolog = true;
        } else if (c.LooksAtIgnoringCase("<!doctype")) {
            // Must be tested before SkipDoctype moves the cursor off the keyword.
            start.xmlDoctype = c.LooksAt("<!DOCTYPE");
            if (!SkipDoctype(c, start)) return start;
        } else if (IsNameStart(c.Peek(1))) {
            ++c.at;
            ReadRootTag(c, start);
            return start;
        } else {
            return start;
        }
    }
}

}  // namespace fitext
