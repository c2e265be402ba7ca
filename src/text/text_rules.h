// The extended text rules, by number (FIExplanation.rule, FIGetRuleName).
// 700..799; a number once given keeps its meaning.
#pragma once

#include <cstdint>

namespace fitext {

enum Rule : uint16_t {
    kRuleEmpty = 700,           // no bytes at all
    kRuleUtf8Text = 701,        // well-formed UTF-8 or ASCII text
    kRuleWideText = 702,        // UTF-16 or UTF-32 text behind its byte-order mark
    kRuleHtmlKept = 710,        // markup that stays HTML: no XML declaration, an HTML root or doctype
    kRuleXmlRoot = 711,         // XML: declaration, or namespaced/prologued root of no vocabulary named here
    kRuleSvgRoot = 712,
    kRuleRssRoot = 713,
    kRuleAtomRoot = 714,
    kRuleXhtmlRoot = 715,
    kRuleKmlRoot = 716,
    kRuleJson = 720,            // an object or array that parses to the end of the head
    kRuleShebang = 730,         // a #! line naming a known interpreter
    kRulePemArmour = 740,       // -----BEGIN <label>----- of RFC 7468
    kRuleOpenPgpArmour = 741,   // -----BEGIN PGP ...----- of RFC 4880
};

// The classic answers the rules look at again (besides 1999 and 4022).
inline constexpr uint16_t kClassicHtml = 1101;
inline constexpr uint16_t kClassicHtmlWord = 1147;
inline constexpr uint16_t kClassicHtmlExcel = 1148;
inline constexpr uint16_t kClassicHtmlPowerPoint = 1149;
inline constexpr uint16_t kClassicXml = 1150;

inline constexpr uint16_t kFirstTextRule = 700;
inline constexpr uint16_t kLastTextRule = 799;

}  // namespace fitext
