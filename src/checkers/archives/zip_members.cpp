/*
 * Turns member names and text that the caller has already read into a format ID and rule number;
 * nothing here touches the archive itself. Each name goes through Note, which raises flags in a
 * PackageMembers the caller owns, and PackageByMembers weighs those flags once the walk is over. A
 * mimetype text is looked up on its own, without the flags. An OOXML answer found by names can
 * then be handed to OoxmlByContentTypes with the content-type text, which returns id 0 unless the
 * list agrees with the kind already found, so the names must be judged first.
 */
#include "checkers/archives/zip_members.h"

#include "formats/registry.h"

namespace fizip {
namespace {

// Folds only A to Z, so the result does not depend on the locale and bytes above 127 must match
// exactly. The length test comes first because the loop indexes b by a's length.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The name must be longer than the prefix: a bare folder entry "word/" (5 characters against 5)
// does not count as a part, while "word/document.xml" does.
bool StartsIgnoringCase(std::string_view name, std::string_view prefix) {
    return name.size() > prefix.size() && SameIgnoringCase(name.substr(0, prefix.size()), prefix);
}

// The mimetype strings of OpenDocument and EPUB, and what each names.
struct MimetypeRow {
    // Matched whole and with case, so the row for "...opendocument.text" cannot take a
    // "...opendocument.text-template" file, and the order of the rows has no effect.
    std::string_view content;
    uint16_t id;
    uint16_t rule;
};

constexpr MimetypeRow kMimetypes[] = {
    {"application/vnd.oasis.opendocument.text", fiformat::kOdtDocument, kRuleOpenDocumentMimetype},
    {"application/vnd.oasis.opendocument.text-template", fiformat::kOttTemplate, kRuleOpenDocumentMimetype},
    {"application/vnd.oasis.opendocument.text-master", fiformat::kOdmMasterDocument, kRuleOpenDocumentMimetype},
    {"application/vnd.oasis.opendocument.spreadsheet", fiformat::kOdsSpreadsheet, kRuleOpenDocumentMimetype},
    {"application/vnd.oasis.opendocument.spreadsheet-template", fiformat::kOtsTemplate, kRuleOpenDocumentMimetype},
    {"application/vnd.oasis.opendocument.presentation", fiformat::kOdpPresentation, kRuleOpenDocumentMimetype},
    {"application/vnd.oasis.opendocument.presentation-template", fiformat::kOtpTemplate,
     kRuleOpenDocumentMimetype},
    {"application/vnd.oasis.opendocument.graphics", fiformat::kOdgDrawing, kRuleOpenDocumentMimetype},
    {"application/vnd.oasis.opendocument.graphics-template", fiformat::kOtgTemplate, kRuleOpenDocumentMimetype},
    {"application/vnd.oasis.opendocument.formula", fiformat::kOdfFormula, kRuleOpenDocumentMimetype},
    {"application/vnd.oasis.opendocument.chart", fiformat::kOdcChart, kRuleOpenDocumentMimetype},
    {"application/vnd.oasis.opendocument.base", fiformat::kOdbDatabase, kRuleOpenDocumentMimetype},
    {"application/epub+zip", fiformat::kEpubBook, kRuleEpubMimetype},
};

struct RuleNameRow {
    uint16_t rule;
    // Points at a string literal, so the pointer that ZipRuleName hands out stays valid for the
    // life of the program.
    const char *name;
};

// Searched by rule number, so rows may stand in any order; a rule without a row here has no name
// and gives nullptr.
constexpr RuleNameRow kRuleNames[] = {
    {kRuleOoxmlWord, "ZIP package: OOXML content types and a word/ part"},
    {kRuleOoxmlWordMacros, "ZIP package: OOXML word/ part with a VBA project"},
    {kRuleOoxmlSheet, "ZIP package: OOXML content types and an xl/ part"},
    {kRuleOoxmlSheetMacros, "ZIP package: OOXML xl/ part with a VBA project"},
    {kRuleOoxmlSlides, "ZIP package: OOXML content types and a ppt/ part"},
    {kRuleOoxmlSlidesMacros, "ZIP package: OOXML ppt/ part with a VBA project"},
    {kRuleOoxmlContentType, "ZIP package: OOXML main part's content type"},
    {kRuleOpenDocumentMimetype, "ZIP package: OpenDocument mimetype member"},
    {kRuleEpubMimetype, "ZIP package: EPUB mimetype member"},
    {kRuleAndroidPackage, "ZIP package: Android manifest with Dalvik code or resources"},
    {kRuleJavaManifest, "ZIP package: Java manifest"},
};

// The content types of the OOXML main parts, each with its format and the
// names rule of its kind (the plain one).
struct MainPartRow {
    // Searched for with case, as a complete quoted value.
    std::string_view contentType;
    uint16_t id;
    // The plain rule even in macro-enabled rows, because it is compared with what KindRule
    // returns. The docm row therefore holds kRuleOoxmlWord, not kRuleOoxmlWordMacros; the latter
    // would never match.
    uint16_t kindRule;
};

constexpr MainPartRow kMainParts[] = {
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml", fiformat::kDocxDocument,
     kRuleOoxmlWord},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml", fiformat::kDotxTemplate,
     kRuleOoxmlWord},
    {"application/vnd.ms-word.document.macroEnabled.main+xml", fiformat::kDocmDocument, kRuleOoxmlWord},
    {"application/vnd.ms-word.template.macroEnabledTemplate.main+xml", fiformat::kDotmTemplate, kRuleOoxmlWord},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", fiformat::kXlsxWorkbook,
     kRuleOoxmlSheet},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml", fiformat::kXltxTemplate,
     kRuleOoxmlSheet},
    {"application/vnd.ms-excel.sheet.macroEnabled.main+xml", fiformat::kXlsmWorkbook, kRuleOoxmlSheet},
    {"application/vnd.ms-excel.template.macroEnabled.main+xml", fiformat::kXltmTemplate, kRuleOoxmlSheet},
    {"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml",
     fiformat::kPptxPresentation, kRuleOoxmlSlides},
    {"application/vnd.openxmlformats-officedocument.presentationml.template.main+xml", fiformat::kPotxTemplate,
     kRuleOoxmlSlides},
    {"application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml", fiformat::kPpsxSlideShow,
     kRuleOoxmlSlides},
    {"application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml", fiformat::kPptmPresentation,
     kRuleOoxmlSlides},
    {"application/vnd.ms-powerpoint.template.macroEnabled.main+xml", fiformat::kPotmTemplate, kRuleOoxmlSlides},
    {"application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml", fiformat::kPpsmSlideShow, kRuleOoxmlSlides},
};

// The plain rule of the kind a names rule found: word, sheet or slides.
uint16_t KindRule(uint16_t rule) {
    // Folds the macro rule into its plain one, 601 to 600 for instance. The 0 for other rules
    // makes OoxmlByContentTypes give up, as no row of kMainParts has that kind.
    switch (rule) {
        case kRuleOoxmlWord:
        case kRuleOoxmlWordMacros: return kRuleOoxmlWord;
        case kRuleOoxmlSheet:
        case kRuleOoxmlSheetMacros: return kRuleOoxmlSheet;
        case kRuleOoxmlSlides:
        case kRuleOoxmlSlidesMacros: return kRuleOoxmlSlides;
        default: return 0;
    }
}

// Whether the list gives some part this content type: the value in quotes.
bool NamesContentType(std::string_view list, std::string_view type) {
    // The search resumes one character after each hit, so an unquoted occurrence does not hide a
    // quoted one further on.
    for (size_t at = list.find(type); at != std::string_view::npos; at = list.find(type, at + 1)) {
        // Each bound is tested before the neighbouring character is read. A type that ends exactly
        // where the text was cut off has no closing quote and is not counted.
        bool opened = at > 0 && list[at - 1] == '"';
        bool closed = at + type.size() < list.size() && list[at + type.size()] == '"';
        if (opened && closed) return true;
    }
    return false;
}

// One OOXML document kind: the folder of its main part and its IDs.
struct OoxmlKind {
    // The first and third values are used together without a VBA project, the second and fourth
    // with one.
    uint16_t id, macroId, rule, macroRule;
};

FIRefinement Ooxml(const OoxmlKind &kind, bool macros) {
    return macros ? FIRefinement{kind.macroId, kind.macroRule, 0} : FIRefinement{kind.id, kind.rule, 0};
}

}  // namespace

// Numbers inside the package range but without a row, such as 607, also give nullptr.
const char *ZipRuleName(uint16_t rule) {
    for (const RuleNameRow &row : kRuleNames)
        if (row.rule == rule) return row.name;
    return nullptr;
}

// Flags are only ever raised, so repeated names and the order of calls do not change the outcome.
// An empty name, which is how the directory reports an overlong one, matches nothing.
void PackageMembers::Note(std::string_view name) {
    if (SameIgnoringCase(name, "[Content_Types].xml")) contentTypes = true;
    else if (SameIgnoringCase(name, "word/vbaProject.bin")) wordMacros = true;
    else if (SameIgnoringCase(name, "xl/vbaProject.bin")) sheetMacros = true;
    else if (SameIgnoringCase(name, "ppt/vbaProject.bin")) slideMacros = true;
    else if (SameIgnoringCase(name, "META-INF/MANIFEST.MF")) javaManifest = true;
    else if (SameIgnoringCase(name, "AndroidManifest.xml")) androidManifest = true;
    else if (SameIgnoringCase(name, "classes.dex")) dalvikCode = true;
    else if (SameIgnoringCase(name, "resources.arsc")) androidResources = true;
    // Tested apart from the chain above because one name can raise two flags:
    // "word/vbaProject.bin" sets both wordMacros and wordPart.
    wordPart = wordPart || StartsIgnoringCase(name, "word/");
    sheetPart = sheetPart || StartsIgnoringCase(name, "xl/");
    slidePart = slidePart || StartsIgnoringCase(name, "ppt/");
}

FIRefinement OoxmlByContentTypes(std::string_view contentTypes, FIRefinement byNames) {
    uint16_t kind = KindRule(byNames.rule);
    if (kind == 0) return {};
    const MainPartRow *found = nullptr;
    for (const MainPartRow &row : kMainParts) {
        // The loop goes over rows, not over hits in the text, so one type listed twice still
        // counts as a single find.
        if (!NamesContentType(contentTypes, row.contentType)) continue;
        if (found != nullptr) return {};  // two main parts: the list does not say which
        found = &row;
    }
    // The list may refine the kind but not change it: names that found word/ and a list that gives
    // a spreadsheet type yield no answer.
    if (found == nullptr || found->kindRule != kind) return {};
    // For a word/ package without a VBA project the names say docx under rule 600; a list with the
    // macro-enabled document type turns that into docm under rule 606.
    return {found->id, kRuleOoxmlContentType, 0};
}

// No trimming is done, so a trailing line break in the content is enough to miss every row.
FIRefinement PackageByMimetype(std::string_view content) {
    for (const MimetypeRow &row : kMimetypes)
        if (content == row.content) return {row.id, row.rule, 0};
    return {};
}

// An OOXML package holds its content-type list and the parts of exactly
// one kind of document; a package whose parts are of several kinds is left
// alone. The macro-enabled forms are told by their VBA project part: the
// content type that also says so is inside the (compressed) content-type
// list, which is not read. Templates differ from documents only there, so
// a template is named as its document kind.
FIRefinement PackageByMembers(const PackageMembers &m) {
    constexpr OoxmlKind kWord{fiformat::kDocxDocument, fiformat::kDocmDocument, kRuleOoxmlWord,
                              kRuleOoxmlWordMacros};
    constexpr OoxmlKind kSheet{fiformat::kXlsxWorkbook, fiformat::kXlsmWorkbook, kRuleOoxmlSheet,
                               kRuleOoxmlSheetMacros};
    constexpr OoxmlKind kSlides{fiformat::kPptxPresentation, fiformat::kPptmPresentation, kRuleOoxmlSlides,
                                kRuleOoxmlSlidesMacros};
    // Counts the kinds present. With word/ and xl/ both seen the sum is 2, and control falls
    // through to the Android and Java tests below.
    if (m.contentTypes && int(m.wordPart) + int(m.sheetPart) + int(m.slidePart) == 1) {
        if (m.wordPart) return Ooxml(kWord, m.wordMacros);
        if (m.sheetPart) return Ooxml(kSheet, m.sheetMacros);
        // The sum is 1 and the other two flags are clear, so slidePart must be the one set.
        return Ooxml(kSlides, m.slideMacros);
    }
    // An Android package is a signed Java archive too: its manifest comes first.
    if (m.androidManifest && (m.dalvikCode || m.androidResources))
        return {fiformat::kAndroidPackage, kRuleAndroidPackage, 0};
    // Reached also by an archive with an Android manifest but neither code nor resources, which
    // then counts as a Java archive if it has this manifest.
    if (m.javaManifest) return {fiformat::kJavaArchive, kRuleJavaManifest, 0};
    return {};
}

}  // namespace fizip
