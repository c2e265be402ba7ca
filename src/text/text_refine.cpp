// The extended text rules over the head of the file: its encoding first
// (nothing is refined unless the head is text, but for markup in a legacy
// encoding), then what the text is, by its first characters: a #! line, an
// armour line, markup, JSON; else plain text with its charset.
#include "text/text_refine.h"

#include <cstddef>
#include <optional>
#include <span>

#include "formats/registry.h"
#include "io/byte_scan.h"
#include "io/head_cache.h"
#include "text/armour.h"
#include "text/encoding.h"
#include "text/json.h"
#include "text/markup_kind.h"
#include "text/shebang.h"
#include "text/text_rules.h"
#include "text/xml_root.h"

namespace {

using namespace fitext;

// The part of the file the rules look at, as the classic text fallback does.
constexpr uint32_t kTextHeadSize = 4096;
// One byte more is asked for, to know whether the file ends with the head,
// where the file's size does not tell.
constexpr uint32_t kHeadRequest = kTextHeadSize + 1;
// UTF-16 and UTF-32 heads, read as one byte a character; with two bytes at
// least to a character, the whole head fits.
constexpr size_t kProjectionSize = kTextHeadSize / 2;

bool IsClassicOfficeHtml(uint16_t id) {
    return id == kClassicHtmlWord || id == kClassicHtmlExcel || id == kClassicHtmlPowerPoint;
}
bool IsClassicMarkup(uint16_t id) {
    return id == kClassicHtml || id == kClassicXml || IsClassicOfficeHtml(id);
}
bool IsRefinable(uint16_t id) { return id == FI_UNIDENTIFIED || id == FI_TEXT || IsClassicMarkup(id); }

bool IsWide(uint16_t charset) {
    return charset == FI_CHARSET_UTF16LE || charset == FI_CHARSET_UTF16BE || charset == FI_CHARSET_UTF32LE ||
           charset == FI_CHARSET_UTF32BE;
}

uint8_t FirstNonSpace(std::span<const uint8_t> body) {
    for (uint8_t c : body)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return c;
    return 0;
}

// What the text is, by its first characters; id 0 when nothing more than text.
FIRefinement ClassifyText(std::span<const uint8_t> body, bool cut, uint16_t classicId) {
    if (uint16_t script = ScriptFromShebang(body); script != 0) return {script, kRuleShebang, 0};
    if (FIRefinement armour = ClassifyArmour(body); armour.id != 0) return armour;
    switch (FirstNonSpace(body)) {
        case '<': return ClassifyMarkup(ReadMarkupStart(body), classicId);
        case '{':
        case '[':
            if (LooksLikeJson(body, cut)) return {fiformat::kJsonData, kRuleJson, 0};
            return {};
        default: return {};
    }
}

// A text whose kind no rule names: plain text where the text fallback is
// asked for, the classic markup answer where there was one.
FIRefinement PlainText(uint16_t classicId, bool textFallback, uint16_t charset) {
    if (classicId == kClassicXml) return {classicId, kRuleXmlRoot, 0};
    if (IsClassicMarkup(classicId)) return {classicId, kRuleHtmlKept, 0};
    if (!textFallback) return {};
    return {FI_TEXT, IsWide(charset) ? kRuleWideText : kRuleUtf8Text, 0};
}

// Markup in an 8-bit or multi-byte legacy encoding (ISO-8859-x, windows-125x,
// KOI8-R, Shift_JIS, EUC...) is no UTF-8 text, but its tags are ASCII:
// an XML declaration, or the classic markup answer, lets its root be read
// all the same. No charset is reported: none of those the rules know.
FIRefinement RefineLegacyMarkup(std::span<const uint8_t> head, uint16_t classicId) {
    if (IsClassicOfficeHtml(classicId)) return {};
    constexpr uint8_t kNul[] = {0};
    if (FIContainsAnyOf(head.data(), head.size(), kNul)) return {};
    MarkupStart start = ReadMarkupStart(head);
    if (!start.declaration && !IsClassicMarkup(classicId)) return {};
    FIRefinement r = ClassifyMarkup(start, classicId);
    return r.id == classicId ? FIRefinement{} : r;
}

// asciiPrefix: the head's first bytes known to be ASCII text.
FIRefinement RefineHead(const uint8_t *bytes, uint32_t length, bool wholeFile, uint16_t classicId,
                        bool textFallback, uint32_t asciiPrefix = 0) {
    if (length > kTextHeadSize) {
        length = kTextHeadSize;
        wholeFile = false;
    }
    std::span<const uint8_t> head(bytes, length);
    if (head.empty()) {
        if (wholeFile && !IsClassicMarkup(classicId)) return {fiformat::kEmpty, kRuleEmpty, FI_CHARSET_NONE};
        return {};
    }
    bool cut = !wholeFile;
    EncodingVerdict encoding = ClassifyEncoding(head, cut, asciiPrefix);
    if (encoding.charset == FI_CHARSET_NONE) return RefineLegacyMarkup(head, classicId);
    std::span<const uint8_t> body = head.subspan(encoding.markLength);
    uint8_t projection[kProjectionSize];
    if (IsWide(encoding.charset)) {
        size_t n = ProjectWideText(body, encoding.charset, projection);
        body = std::span<const uint8_t>(projection, n);
    }
    // Office pages keep their answer: only the charset is added.
    FIRefinement r = IsClassicOfficeHtml(classicId) ? FIRefinement{} : ClassifyText(body, cut, classicId);
    if (r.id == 0) r = PlainText(classicId, textFallback, encoding.charset);
    if (r.id != 0) r.charset = encoding.charset;
    return r;
}

// Outside an identification no head is held: hold one for this call.
[[gnu::noinline]] FIRefinement RefineWithOwnHead(FIReader *reader, uint16_t classicId, bool textFallback) {
    FIHeadCache cache;
    FIHeadCacheReset(cache, reader->io);
    uint32_t length = 0;
    bool wholeFile = false;
    const uint8_t *head = FIHeadCacheView(cache, kHeadRequest, &length, &wholeFile);
    if (head == nullptr) return {};
    return RefineHead(head, length, wholeFile, classicId, textFallback);
}

// Whether a file whose head holds its first kTextHeadSize bytes, and no
// more, ends there: told by its size, which the host mostly knows by now
// (the text fallback and the probes past the head asked for it), rather
// than by a read past the head. nullopt where the host gives no size, or
// one that the head's bytes belie; the reader is left where it stood.
std::optional<bool> EndsWithTheTextHead(FIReader *reader) {
    uint32_t at = FIReaderTell(reader);
    std::optional<bool> ends;
    if (FIReaderSeek(reader, 0, IOSEEK_END) == 0) {
        uint32_t size = FIReaderTell(reader);
        if (size >= kTextHeadSize) ends = size == kTextHeadSize;
    }
    FIReaderSeek(reader, at, IOSEEK_SET);
    return ends;
}

// The head the rules judge, and whether the file ends with it.
const uint8_t *TextHead(FIReader *reader, uint32_t *length, bool *wholeFile) {
    const uint8_t *head = FIHeadCacheView(reader, kTextHeadSize, length, wholeFile);
    if (head == nullptr || *length < kTextHeadSize || *wholeFile || FIHeadOf(reader)->length > kTextHeadSize)
        return head;
    if (std::optional<bool> ends = EndsWithTheTextHead(reader)) {
        *wholeFile = *ends;
        return head;
    }
    return FIHeadCacheView(reader, kHeadRequest, length, wholeFile);
}

}  // namespace

FIRefinement FIRefineText(FIReader *reader, uint16_t classicId, bool textFallback) {
    if (reader == nullptr || reader->io == nullptr || !IsRefinable(classicId)) return {};
    uint32_t length = 0;
    bool wholeFile = false;
    const uint8_t *head = TextHead(reader, &length, &wholeFile);
    if (head == nullptr) return RefineWithOwnHead(reader, classicId, textFallback);
    // Known, as often as not, from the checkers that asked whether the head is plain text.
    uint32_t asciiPrefix = FIHeadAsciiRun(reader, kTextHeadSize);
    return RefineHead(head, length, wholeFile, classicId, textFallback, asciiPrefix);
}

const char *FITextRuleName(uint16_t rule) {
    switch (rule) {
        case kRuleEmpty: return "text: empty file";
        case kRuleUtf8Text: return "text: UTF-8 or ASCII";
        case kRuleWideText: return "text: UTF-16 or UTF-32 by byte-order mark";
        case kRuleHtmlKept: return "markup: HTML root or doctype";
        case kRuleXmlRoot: return "markup: XML declaration or root";
        case kRuleSvgRoot: return "markup: SVG root";
        case kRuleRssRoot: return "markup: RSS root";
        case kRuleAtomRoot: return "markup: Atom root";
        case kRuleXhtmlRoot: return "markup: XHTML root";
        case kRuleKmlRoot: return "markup: KML root";
        case kRuleJson: return "text: JSON syntax";
        case kRuleShebang: return "text: #! interpreter line";
        case kRulePemArmour: return "text: PEM armour";
        case kRuleOpenPgpArmour: return "text: OpenPGP armour";
        default: return nullptr;
    }
}
