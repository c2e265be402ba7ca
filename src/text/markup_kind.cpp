#include "text/markup_kind.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "formats/registry.h"
#include "text/text_rules.h"

namespace fitext {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kAtomNamespace = "http://www.w3.org/2005/Atom";
constexpr std::string_view kXhtmlNamespace = "http://www.w3.org/1999/xhtml";
constexpr std::string_view kRss10Namespace = "http://purl.org/rss/1.0/";
// KML 2.2 is http://www.opengis.net/kml/2.2; Google's earlier ones are
// http://earth.google.com/kml/2.0 to 2.1.
constexpr std::string_view kKmlNamespaceWord = "/kml/";

// Sorted, lower case: the elements of HTML and the obsolete ones old pages still open with.
constexpr std::array kHtmlElements = {
    "a"sv, "abbr"sv, "acronym"sv, "address"sv, "applet"sv, "area"sv, "article"sv, "aside"sv, "audio"sv,
    "b"sv, "base"sv, "basefont"sv, "bdi"sv, "bdo"sv, "big"sv, "blink"sv, "blockquote"sv, "body"sv, "br"sv,
    "button"sv, "canvas"sv, "caption"sv, "center"sv, "cite"sv, "code"sv, "col"sv, "colgroup"sv, "data"sv,
    "datalist"sv, "dd"sv, "del"sv, "details"sv, "dfn"sv, "dialog"sv, "dir"sv, "div"sv, "dl"sv, "dt"sv,
    "em"sv, "embed"sv, "fieldset"sv, "figcaption"sv, "figure"sv, "font"sv, "footer"sv, "form"sv,
    "frame"sv, "frameset"sv, "h1"sv, "h2"sv, "h3"sv, "h4"sv, "h5"sv, "h6"sv, "head"sv, "header"sv,
    "hgroup"sv, "hr"sv, "html"sv, "i"sv, "iframe"sv, "img"sv, "input"sv, "ins"sv, "isindex"sv, "kbd"sv,
    "label"sv, "legend"sv, "li"sv, "link"sv, "main"sv, "map"sv, "mark"sv, "marquee"sv, "menu"sv,
    "meta"sv, "meter"sv, "nav"sv, "nobr"sv, "noframes"sv, "noscript"sv, "object"sv, "ol"sv,
    "optgroup"sv, "option"sv, "output"sv, "p"sv, "param"sv, "picture"sv, "plaintext"sv, "pre"sv,
    "progress"sv, "q"sv, "rp"sv, "rt"sv, "ruby"sv, "s"sv, "samp"sv, "script"sv, "search"sv,
    "section"sv, "select"sv, "small"sv, "source"sv, "span"sv, "strike"sv, "strong"sv, "style"sv,
    "sub"sv, "summary"sv, "sup"sv, "table"sv, "tbody"sv, "td"sv, "template"sv, "textarea"sv,
    "tfoot"sv, "th"sv, "thead"sv, "time"sv, "title"sv, "tr"sv, "track"sv, "tt"sv, "u"sv, "ul"sv,
    "var"sv, "video"sv, "wbr"sv, "xmp"sv,
};
static_assert(std::is_sorted(kHtmlElements.begin(), kHtmlElements.end()));

constexpr size_t kLongestHtmlElement = 10;  // "blockquote", "figcaption"

bool SameIgnoringCase(std::string_view a, std::string_view lowerB) {
    if (a.size() != lowerB.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != lowerB[i]) return false;
    }
    return true;
}

// An html root in the XHTML namespace is XHTML unless the page declares
// itself HTML5 (<!DOCTYPE html> without identifiers, no XML declaration):
// such polyglot pages are written to be served, and read, as HTML.
bool IsXhtml(const MarkupStart &start) {
    bool html5Doctype = SameIgnoringCase(start.doctype, "html") &&
                        start.doctypeRest.find_first_not_of(" \t\r\n") == std::string_view::npos;
    return start.declaration || !html5Doctype;
}

bool IsKmlNamespace(std::string_view ns) { return ns.empty() || ns.find(kKmlNamespaceWord) != std::string_view::npos; }

// The vocabularies named by their root: 0 when the root is none of them.
FIRefinement ClassifyVocabulary(const MarkupStart &start) {
    std::string_view local = LocalName(start.root);
    std::string_view ns = start.rootNamespace;
    if (local == "svg" && (ns.empty() || ns == kSvgNamespace)) return {fiformat::kSvgImage, kRuleSvgRoot, 0};
    if (local == "rss" || (local == "RDF" && start.defaultNamespace == kRss10Namespace))
        return {fiformat::kRssFeed, kRuleRssRoot, 0};
    if (local == "feed" && ns == kAtomNamespace) return {fiformat::kAtomFeed, kRuleAtomRoot, 0};
    if (local == "html" && ns == kXhtmlNamespace && IsXhtml(start)) return {fiformat::kXhtmlDocument, kRuleXhtmlRoot, 0};
    if (local == "kml" && IsKmlNamespace(ns)) return {fiformat::kKmlDocument, kRuleKmlRoot, 0};
    return {};
}

}  // namespace

bool IsHtmlElementName(std::string_view name) {
    if (name.empty() || name.size() > kLongestHtmlElement) return false;
    char lower[kLongestHtmlElement];
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return std::binary_search(kHtmlElements.begin(), kHtmlElements.end(), std::string_view(lower, name.size()));
}

FIRefinement ClassifyMarkup(const MarkupStart &start, uint16_t classicId) {
    if (start.root.empty()) return {};
    if (FIRefinement vocabulary = ClassifyVocabulary(start); vocabulary.id != 0) return vocabulary;
    // A declaration makes XML whatever the root; so does a classic XML
    // answer, which saw an <?xml... tag.
    if (start.declaration || classicId == kClassicXml) return {kClassicXml, kRuleXmlRoot, 0};
    // HTML by its doctype or root; a page the classic checker already took
    // for HTML may open with any HTML element (a fragment). Text that merely
    // begins with a tag (Markdown often does) is left as text.
    bool classicHtml = classicId == kClassicHtml;
    if (SameIgnoringCase(start.doctype, "html") || SameIgnoringCase(LocalName(start.root), "html") ||
        (classicHtml && IsHtmlElementName(start.root)))
        return {kClassicHtml, kRuleHtmlKept, 0};
    // No declaration and no HTML: XML when something besides a bare tag
    // says markup (a namespace, a comment or instruction before the root,
    // an XML doctype, or the classic markup answer).
    if (start.declaresNamespace || start.prolog || start.xmlDoctype || classicHtml)
        return {kClassicXml, kRuleXmlRoot, 0};
    return {};
}

}  // namespace fitext
