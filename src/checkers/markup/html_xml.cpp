// HTML and XML recognised by the tags at the very start of the file.
//
// Both checkers read the file as a run of tags separated by white space and
// give up at the first other character, so ordinary text that merely holds a
// tag somewhere is never taken for markup. The whole look costs at most the
// first 256 bytes: white space and every tag together share that budget.
#include <cstring>
#include <string_view>

#include <optional>
#include <span>

#include "checkers/checkers.h"
#include "io/white_space.h"
#include "io/window_ahead.h"

namespace {

constexpr uint16_t kHtml = 1101;
constexpr uint16_t kHtmlWord = 1147;
constexpr uint16_t kHtmlExcel = 1148;
constexpr uint16_t kHtmlPowerPoint = 1149;
constexpr uint16_t kXml = 1150;

constexpr uint32_t kReadBudget = 256;       // bytes from offset 0, white space and tags together
constexpr size_t kTagCapacity = 256;        // a tag cannot hold more than the budget
constexpr uint16_t kShortHtmlTagLimit = 40; // an "html" tag this short cannot hold a namespace string
constexpr size_t kHtmlNameLength = 4;       // "html", before the white space that opens its attributes

// The namespaces that Office applications write into the opening "html" tag
// of a page they export, in the order they are tried.
struct OfficeNamespace {
    const char *attribute;
    uint16_t id;
};
constexpr OfficeNamespace kOfficeNamespaces[] = {
    {"xmlns:w=\"urn:schemas-microsoft-com:office:word\"", kHtmlWord},
    {"xmlns:x=\"urn:schemas-microsoft-com:office:excel\"", kHtmlExcel},
    {"xmlns:p=\"urn:schemas-microsoft-com:office:powerpoint\"", kHtmlPowerPoint},
};

using fiio::IsWhiteSpace;

uint8_t FoldToLower(uint8_t c) { return (c >= 'A' && c <= 'Z') ? uint8_t(c - 'A' + 'a') : c; }

// One leading tag, its text folded to lower case, and the budget spent so far.
// Only the first `length` bytes of the text are ever looked at.
struct TagScan {
    FIReader *reader;
    uint32_t readCount = 0;
    uint8_t text[kTagCapacity + 1];
    uint16_t length = 0;
    bool closed = false;

    explicit TagScan(FIReader *r) : reader(r) {}

    // End of data reads as the byte 0xFF: neither white space nor a tag
    // opener, and stored like any other character inside a tag.
    uint8_t Take() {
        ++readCount;
        return static_cast<uint8_t>(FIGetByte(reader));
    }

    bool BudgetLeft() const { return readCount < kReadBudget; }

    bool Is(const char *word) const {
        size_t n = std::strlen(word);
        return length == n && std::memcmp(text, word, n) == 0;
    }
    bool BeginsWith(const char *prefix) const {
        size_t n = std::strlen(prefix);
        return length >= n && std::memcmp(text, prefix, n) == 0;
    }
};

// ReadLeadingTag over the reader's window in place, taking the bytes it
// read when the tag (or the reason to give up) lies there; none when it
// needs a byte past them, the reader and the budget then untouched.
std::optional<bool> ReadLeadingTagInWindow(TagScan &s) {
    std::span<const uint8_t> w = FIWindowAhead(s.reader);
    size_t at = 0;
    uint32_t count = s.readCount;
    auto done = [&](bool tag) {
        FIWindowTake(s.reader, at);
        s.readCount = count;
        return std::optional<bool>(tag);
    };
    for (;;) {
        if (at == w.size()) return std::nullopt;
        uint8_t c = w[at++];
        ++count;
        if (c == '<') break;
        if (!IsWhiteSpace(c) || count >= kReadBudget) return done(false);
    }
    // The tag's text up to its ">" or to the end of the budget, whichever
    // comes first (folding to lower case makes no ">" and takes none away).
    size_t budget = count < kReadBudget ? kReadBudget - count : 0, left = w.size() - at;
    size_t span = budget < left ? budget : left;
    const void *close = std::memchr(w.data() + at, '>', span);
    size_t run = close == nullptr ? span : size_t(static_cast<const uint8_t *>(close) - (w.data() + at));
    for (size_t k = 0; k < run; ++k) s.text[s.length + k] = FoldToLower(w[at + k]);
    s.length = static_cast<uint16_t>(s.length + run);
    at += run;
    count += static_cast<uint32_t>(run);
    if (close != nullptr) {
        ++at;
        ++count;
        s.closed = true;
        return done(true);
    }
    if (run == budget) return done(true);  // cut by the budget
    return std::nullopt;
}

// Skips white space up to a "<" and reads the tag that it opens. False when
// anything else comes first or the budget runs out on white space: the file
// is then no leading-tag markup.
bool ReadLeadingTag(TagScan &s) {
    s.length = 0;
    s.closed = false;
    if (std::optional<bool> tag = ReadLeadingTagInWindow(s)) return *tag;
    s.length = 0;
    s.closed = false;
    for (;;) {
        uint8_t c = s.Take();
        if (c == '<') break;
        if (!IsWhiteSpace(c) || !s.BudgetLeft()) return false;
    }
    while (s.BudgetLeft()) {
        uint8_t c = FoldToLower(s.Take());
        if (c == '>') {
            s.closed = true;
            return true;
        }
        s.text[s.length++] = c;
    }
    return true;
}

bool Contains(const uint8_t *text, size_t textLength, const char *needle) {
    std::string_view haystack(reinterpret_cast<const char *>(text), textLength);
    return haystack.find(needle) != std::string_view::npos;
}

// An opening "html" tag with attributes: the first Office namespace found
// among them names the application that wrote the page.
uint16_t ClassifyHtmlNamespace(const TagScan &s) {
    if (s.length <= kShortHtmlTagLimit) return kHtml;
    const uint8_t *attributes = s.text + kHtmlNameLength;
    size_t attributesLength = s.length - kHtmlNameLength;
    for (const OfficeNamespace &ns : kOfficeNamespaces) {
        if (Contains(attributes, attributesLength, ns.attribute)) return ns.id;
    }
    return kHtml;
}

bool IsHtmlTagWithAttributes(const TagScan &s) {
    return s.length > kHtmlNameLength && s.BeginsWith("html") && IsWhiteSpace(s.text[kHtmlNameLength]);
}

bool IsClosedHtmlMarker(const TagScan &s) {
    return s.Is("html") || s.Is("htmlplus") || s.Is("head") || s.Is("title") || s.BeginsWith("!--") ||
           s.Is("pre") || s.BeginsWith("!doctype html ");
}

// A tag cut off by the budget or the end of the data still tells HTML by
// its first characters.
bool IsOpenHtmlMarker(const TagScan &s) { return s.BeginsWith("!--") || s.BeginsWith("html "); }

}  // namespace

uint16_t FICheckHtml(FIReader *reader) {
    if (FIReaderSeek(reader, 0, IOSEEK_SET) != 0) return 0;
    TagScan s(reader);
    for (;;) {
        if (!ReadLeadingTag(s)) return 0;
        if (s.closed) {
            if (IsHtmlTagWithAttributes(s)) return ClassifyHtmlNamespace(s);
            if (IsClosedHtmlMarker(s)) return kHtml;
        } else if (IsOpenHtmlMarker(s)) {
            return kHtml;
        }
        if (!s.BudgetLeft()) return 0;
    }
}

uint16_t FICheckXml(FIReader *reader) {
    if (FIReaderSeek(reader, 0, IOSEEK_SET) != 0) return 0;
    TagScan s(reader);
    while (s.BudgetLeft()) {
        if (!ReadLeadingTag(s) || !s.closed) return 0;
        // A prefix test: an xml-stylesheet instruction announces XML as well.
        if (s.BeginsWith("?xml") || s.BeginsWith("xml")) return kXml;
    }
    return 0;
}
