// What the member names of a ZIP archive, and the content of its stored
// mimetype member, say the archive is: an Office Open XML document, an
// OpenDocument file, an EPUB book, an Android package or a Java archive.
#pragma once

#include <cstdint>
#include <string_view>

#include "signature/refinement.h"

namespace fizip {

// The package rules' numbers (FIGetRuleName); 600..649 are theirs.
enum ZipRule : uint16_t {
    kRuleOoxmlWord = 600,
    kRuleOoxmlWordMacros = 601,
    kRuleOoxmlSheet = 602,
    kRuleOoxmlSheetMacros = 603,
    kRuleOoxmlSlides = 604,
    kRuleOoxmlSlidesMacros = 605,
    kRuleOoxmlContentType = 606,
    kRuleOpenDocumentMimetype = 610,
    kRuleEpubMimetype = 611,
    kRuleAndroidPackage = 620,
    kRuleJavaManifest = 621,
};
inline constexpr uint16_t kFirstZipRule = 600;
inline constexpr uint16_t kLastZipRule = 649;

const char *ZipRuleName(uint16_t rule);

// The members whose content is read: the mimetype, and the OOXML
// content-type list (often compressed), of which only the start is read.
inline constexpr std::string_view kMimetypeMember = "mimetype";
inline constexpr std::string_view kContentTypesMember = "[Content_Types].xml";
inline constexpr size_t kMaxContentTypesText = 8192;

// What the names seen so far show. Names are compared without regard to
// ASCII case, as the package formats' own readers compare them.
struct PackageMembers {
    bool contentTypes = false;      // [Content_Types].xml
    bool wordPart = false, sheetPart = false, slidePart = false;  // word/..., xl/..., ppt/...
    bool wordMacros = false, sheetMacros = false, slideMacros = false;  // <folder>/vbaProject.bin
    bool javaManifest = false;      // META-INF/MANIFEST.MF
    bool androidManifest = false;   // AndroidManifest.xml
    bool dalvikCode = false;        // classes.dex
    bool androidResources = false;  // resources.arsc

    void Note(std::string_view name);
};

// The format that a mimetype member's content names, with its rule; id 0
// for content that names none of the package formats.
FIRefinement PackageByMimetype(std::string_view content);
// The format that the member names show; id 0 when they show none.
FIRefinement PackageByMembers(const PackageMembers &members);
// The OOXML format that the content-type list gives the main part, when the
// list names exactly one main content type and it is of the kind that the
// member names found (byNames); id 0 otherwise. Tells templates, slide
// shows and macro-enabled documents without a VBA project.
FIRefinement OoxmlByContentTypes(std::string_view contentTypes, FIRefinement byNames);

}  // namespace fizip
