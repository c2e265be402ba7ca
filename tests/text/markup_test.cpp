// XML told from HTML: what the start of a markup file holds (declaration,
// prolog, doctype, root and its namespaces), and which format that makes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/registry.h"
#include "text/markup_kind.h"
#include "text/text_rules.h"
#include "text/xml_root.h"

namespace {

using fitext::ReadMarkupStart;

std::span<const uint8_t> Span(const std::string &s) {
    return {reinterpret_cast<const uint8_t *>(s.data()), s.size()};
}

struct StartCase {
    const char *what;
    std::string text;
    bool declaration;
    std::string doctype, root, rootNamespace;
};

const std::vector<StartCase> kStartCases = {
    {"declaration and root", "<?xml version=\"1.0\"?>\n<root a='1'/>", true, "", "root", ""},
    {"declaration with encoding, comment, then root",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made by hand -->\n<config>", true, "", "config", ""},
    {"comment holding markup-like text", "<!-- <html> is not the root -->\n<fontconfig>", false, "", "fontconfig",
     ""},
    {"processing instruction before root", "<?xml-stylesheet href=\"a.xsl\"?><doc>", false, "", "doc", ""},
    {"doctype with quoted '>' and internal subset",
     "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"x>y\" [\n<!ENTITY ns \"a>b\">\n]>\n<svg>", false, "svg",
     "svg", ""},
    {"lower-case HTML doctype", "<!doctype html>\n<html lang=\"en\">", false, "html", "html", ""},
    {"default namespace", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\">", false, "", "svg",
     "http://www.w3.org/2000/svg"},
    {"prefixed root bound by its prefix",
     "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\" xmlns=\"urn:other\">", false, "", "svg:svg",
     "http://www.w3.org/2000/svg"},
    {"namespace after other attributes, single quotes, line breaks",
     "<feed\n  xml:lang='en'\n  xmlns='http://www.w3.org/2005/Atom'>", false, "", "feed",
     "http://www.w3.org/2005/Atom"},
    {"root tag cut by the end of the head", "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2",
     true, "", "kml", ""},
    {"text before any tag", "Hello <b>world</b>", false, "", "", ""},
    {"comment never closed", "<!-- no end", false, "", "", ""},
    {"declaration never closed", "<?xml version=\"1.0\"", true, "", "", ""},
    {"'<' then a digit", "<3 hearts", false, "", "", ""},
    {"<?xml-stylesheet is no declaration", "<?xml-stylesheet type=\"text/xsl\"?><rss>", false, "", "rss", ""},
};

TEST(MarkupStart, ReadsDeclarationPrologAndRoot) {
    for (const StartCase &c : kStartCases) {
        fitext::MarkupStart s = ReadMarkupStart(Span(c.text));
        EXPECT_EQ(s.declaration, c.declaration) << c.what;
        EXPECT_EQ(std::string(s.doctype), c.doctype) << c.what;
        EXPECT_EQ(std::string(s.root), c.root) << c.what;
        EXPECT_EQ(std::string(s.rootNamespace), c.rootNamespace) << c.what;
    }
}

// A comment or instruction ends at the first "-->" or "?>" from its start,
// found by the last character: look-alikes that hold that character, or
// the rest of the end without it, at every place in a body of every length,
// and an end cut off by the head, must not end it; a real end anywhere must.
TEST(MarkupStart, CommentsAndInstructionsEndAtTheFirstEnd) {
    struct Wrap {
        std::string open, close;
    };
    struct Mark {
        const char *what;
        std::string bytes;
        bool ends;
    };
    const Wrap wraps[] = {{"<!--", "-->"}, {"<?pi ", "?>"}};
    const Mark marks[] = {
        {"letters", "ab", false}, {"a lone '>'", ">", false}, {"'->'", "->", false},  {"'- ->'", "- ->", false},
        {"'--'", "--", false},    {"'?'", "?", false},        {"'? >'", "? >", false}, {"the end itself", "", true},
    };
    for (const Wrap &w : wraps)
        for (const Mark &m : marks)
            for (size_t before = 0; before <= 40; ++before) {
                const std::string mark = m.ends ? w.close : m.bytes;
                // (A body that begins with "->" or ">" closes "<!--" at once: the end is
                // looked for from the tag's first character, so one 'x' always comes first.)
                const std::string text =
                    w.open + std::string(before + 1, 'x') + mark + std::string(40 - before, 'y') + w.close + "<root>";
                fitext::MarkupStart s = ReadMarkupStart(Span(text));
                EXPECT_TRUE(s.prolog) << w.open << m.what << " after " << before;
                // Ended early, the comment leaves text (no root) behind it.
                EXPECT_EQ(std::string(s.root), m.ends ? "" : "root") << w.open << m.what << " after " << before;
                // The head ending anywhere inside the end: no comment, no root.
                for (size_t keep = 1; keep < w.close.size(); ++keep) {
                    std::string cut = w.open + std::string(before + 1, 'x') + w.close.substr(0, keep);
                    EXPECT_EQ(std::string(ReadMarkupStart(Span(cut)).root), "") << w.open << " cut";
                    EXPECT_FALSE(ReadMarkupStart(Span(cut)).prolog) << w.open << " cut at " << keep;
                }
            }
}

TEST(MarkupStart, DoctypeIdentifiersAreKept) {
    std::string text = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x.dtd\">\n<html>";
    fitext::MarkupStart s = ReadMarkupStart(Span(text));
    EXPECT_EQ(std::string(s.doctypeRest), " PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x.dtd\"");
    EXPECT_EQ(std::string(ReadMarkupStart(Span("<!doctype html><html>")).doctypeRest), "");
}

TEST(MarkupStart, LocalName) {
    EXPECT_EQ(fitext::LocalName("svg:svg"), "svg");
    EXPECT_EQ(fitext::LocalName("rdf:RDF"), "RDF");
    EXPECT_EQ(fitext::LocalName("html"), "html");
}

struct KindCase {
    const char *what;
    std::string text;
    uint16_t classicId;
    uint16_t id;  // 0: nothing said
    uint16_t rule;
};

constexpr uint16_t kHtml = 1101, kXml = 1150, kText = 4022;

const std::vector<KindCase> kKindCases = {
    {"SVG with declaration", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">", kXml,
     fiformat::kSvgImage, fitext::kRuleSvgRoot},
    {"SVG without declaration or namespace", "<svg width=\"10\" height=\"10\">", kText, fiformat::kSvgImage,
     fitext::kRuleSvgRoot},
    {"svg root in another namespace is other XML", "<?xml version=\"1.0\"?><svg xmlns=\"urn:x\">", kXml, kXml,
     fitext::kRuleXmlRoot},
    {"RSS 2.0", "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel>", kXml, fiformat::kRssFeed,
     fitext::kRuleRssRoot},
    {"RSS 1.0 (RDF root, RSS default namespace)",
     "<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
     "xmlns=\"http://purl.org/rss/1.0/\">",
     kXml, fiformat::kRssFeed, fitext::kRuleRssRoot},
    {"plain RDF is other XML", "<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">",
     kXml, kXml, fitext::kRuleXmlRoot},
    {"Atom", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">", kXml,
     fiformat::kAtomFeed, fitext::kRuleAtomRoot},
    {"feed without the Atom namespace", "<?xml version=\"1.0\"?><feed>", kXml, kXml, fitext::kRuleXmlRoot},
    {"XHTML", "<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
              "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\">",
     kHtml, fiformat::kXhtmlDocument, fitext::kRuleXhtmlRoot},
    {"XHTML namespace, no doctype or declaration", "<html xmlns=\"http://www.w3.org/1999/xhtml\">", kHtml,
     fiformat::kXhtmlDocument, fitext::kRuleXhtmlRoot},
    {"polyglot HTML5 (HTML5 doctype, XHTML namespace) stays HTML",
     "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">", kHtml, kHtml,
     fitext::kRuleHtmlKept},
    {"the same behind an XML declaration is XHTML",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">", kHtml,
     fiformat::kXhtmlDocument, fitext::kRuleXhtmlRoot},
    {"KML 2.2", "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\">", kXml,
     fiformat::kKmlDocument, fitext::kRuleKmlRoot},
    {"Google KML 2.1", "<kml xmlns=\"http://earth.google.com/kml/2.1\">", kText, fiformat::kKmlDocument,
     fitext::kRuleKmlRoot},
    {"HTML5 page stays HTML", "<!DOCTYPE html>\n<html lang=\"en\">\n<head>", kHtml, kHtml, fitext::kRuleHtmlKept},
    {"comment, then an HTML root", "<!-- page -->\n<HTML><HEAD>", kHtml, kHtml, fitext::kRuleHtmlKept},
    {"a fragment opening with an HTML element", "<!-- x --><table border=1>", kHtml, kHtml,
     fitext::kRuleHtmlKept},
    {"XML declaration then html without namespace is XML", "<?xml version=\"1.0\"?><html>", kHtml, kXml,
     fitext::kRuleXmlRoot},
    {"classic XML answer (a stylesheet instruction), html root without namespace",
     "<?xml-stylesheet href=\"a.xsl\"?>\n<html>", kXml, kXml, fitext::kRuleXmlRoot},
    {"comment before a non-HTML root (classic: HTML)", "<!-- generated -->\n<fontconfig>", kHtml, kXml,
     fitext::kRuleXmlRoot},
    {"declaration, then a title deep inside (classic: HTML)",
     "<?xml version=\"1.0\"?>\n<book>\n<title>Manual</title>", kHtml, kXml, fitext::kRuleXmlRoot},
    {"doctype of a non-HTML vocabulary", "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS//EN\" \"x\">\n<busconfig>",
     kText, kXml, fitext::kRuleXmlRoot},
    {"namespaced root without declaration", "<page xmlns=\"http://projectmallard.org/1.0/\">", kText, kXml,
     fitext::kRuleXmlRoot},
    {"Markdown opening with an HTML element stays text", "<a name=\"top\" />\n\n# Title\n", kText, 0, 0},
    {"<html> in text is HTML", "<html>\n<p>hello", kText, kHtml, fitext::kRuleHtmlKept},
    {"SGML doctype in lower case says nothing", "<!doctype refentry PUBLIC \"-//OASIS//DTD DocBook V4.1//EN\">\n<refentry>",
     kText, 0, 0},
    {"a bare tag in text says nothing", "<name> is replaced by the user's name\n", kText, 0, 0},
    {"text that merely starts with '<'", "<- back\n", kText, 0, 0},
};

TEST(MarkupKind, ToldByDeclarationAndRoot) {
    for (const KindCase &c : kKindCases) {
        FIRefinement r = fitext::ClassifyMarkup(ReadMarkupStart(Span(c.text)), c.classicId);
        EXPECT_EQ(r.id, c.id) << c.what;
        EXPECT_EQ(r.rule, c.rule) << c.what;
    }
}

TEST(MarkupKind, HtmlElementNames) {
    for (const char *name : {"a", "html", "HEAD", "Body", "blockquote", "figcaption", "h1", "xmp"})
        EXPECT_TRUE(fitext::IsHtmlElementName(name)) << name;
    for (const char *name : {"", "svg", "fontconfig", "h7", "blockquotes", "htm"})
        EXPECT_FALSE(fitext::IsHtmlElementName(name)) << name;
}

}  // namespace
