// The registry's names and media types in one style: a name says what the
// format is in words a user knows (format, product, version, or a plain
// family name with "unknown product"), never the bytes that identified it
// nor how (those belong to --explain); a media type has the form of a
// registered, vendor or x- type.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>
#include <string>

#include "formats/registry.h"

namespace {

// Names that begin with a product spelled in lower case by its makers.
const std::set<std::string> kLowerCaseProducts = {"ar", "bzip2", "cpio", "dBASE", "dBASE-style", "gzip",
                                                   "lzip", "tar", "vCard", "xz"};

// The nouns a name's head may end in: what the thing is.
const std::set<std::string> kNouns = {
    "archive", "audio", "bitmap", "chart", "cursor", "database", "document", "drawing", "dump",
    "executable", "file", "graphic", "graphics", "graymap", "icon", "image", "message", "metafile",
    "movie", "notebook", "pixmap", "presentation", "program", "slide", "spreadsheet", "storage",
    "text", "vcard", "video", "workbook", "worksheet", "workspace", "object", "library", "package",
    "font", "collection", "profile", "script", "key", "certificate", "signature", "bytecode", "module",
    "catalog", "playlist", "empty", "unidentified", "binary", "record", "journal", "data", "dll",
    "feed", "request", "list",
};

// Byte-level detail: two or more hex bytes in a row, a 32-bit class number,
// or a lone hex byte with letters in it ("type 3A").
bool ShowsBytes(const std::string &name) {
    static const std::regex hexRun(R"((^|[ (])[0-9A-F]{2}( [0-9A-F]{2})+($|[ ),]))");
    static const std::regex classNumber(R"((^|[ (])[0-9A-F]{8}($|[ ),]))");
    static const std::regex hexByte(R"((^|[ (])([0-9][A-F]|[A-F][0-9])($|[ ),]))");
    return std::regex_search(name, hexRun) || std::regex_search(name, classNumber) ||
           std::regex_search(name, hexByte);
}

// The head of a name: what comes before its first comma, parenthesis or
// qualifying phrase, in lower case.
std::string Head(const std::string &name) {
    std::string head = name.substr(0, name.find_first_of(",("));
    for (const char *qualifier : {" with ", " after ", " without "})
        if (size_t at = head.find(qualifier); at != std::string::npos) head = head.substr(0, at);
    while (!head.empty() && head.back() == ' ') head.pop_back();
    for (char &c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    return head;
}

std::string LastWord(const std::string &text) {
    size_t space = text.rfind(' ');
    return space == std::string::npos ? text : text.substr(space + 1);
}

std::string FirstWord(const std::string &text) { return text.substr(0, text.find(' ')); }

TEST(NameStyle, NamesSayWhatTheFormatIsNotWhichBytesShowedIt) {
    for (const fiformat::Format &f : fiformat::kFormats) {
        std::string name = f.name;
        SCOPED_TRACE(std::to_string(f.id) + " \"" + name + "\"");
        EXPECT_FALSE(ShowsBytes(name)) << "raw bytes in the name";
        EXPECT_EQ(name.find("tagged"), std::string::npos);
        EXPECT_EQ(name.find("by extension"), std::string::npos);
        bool lowerProduct = kLowerCaseProducts.count(FirstWord(name)) != 0;
        EXPECT_TRUE(lowerProduct || std::isupper(static_cast<unsigned char>(name[0])) ||
                    std::isdigit(static_cast<unsigned char>(name[0])))
            << "names begin with a capital unless a product is spelled otherwise";
        EXPECT_TRUE(kNouns.count(LastWord(Head(name))) != 0) << "the name's head ends in what the thing is";
    }
}

TEST(NameStyle, TheStyleCheckCatchesByteLevelNames) {
    for (const char *bad : {"Document with 1D 7D header", "Document storage, class 00021302",
                            "WordPerfect 5.1 file, type 3A", "Archive with 32 5E 10 10"})
        EXPECT_TRUE(ShowsBytes(bad)) << bad;
    for (const char *good : {"Document, unknown product, TYPE 3 mark", "Drawing, unknown product, C4CAD mark",
                             "Microsoft Excel 97 workbook", "Lotus DEBR file, 123G part"})
        EXPECT_FALSE(ShowsBytes(good)) << good;
}

// RFC 6838: the standards tree (no facet), vnd., prs. or the unregistered x-.
bool MediaTypeHasARegistrationForm(const std::string &type) {
    static const std::set<std::string> kTopLevel = {"application", "audio", "font", "image", "message",
                                                    "model", "multipart", "text", "video"};
    size_t slash = type.find('/');
    if (slash == std::string::npos || kTopLevel.count(type.substr(0, slash)) == 0) return false;
    static const std::regex subtype(R"(^((vnd|prs)\.)?(x-)?[a-z0-9][a-z0-9.+-]*$)");
    return std::regex_match(type.substr(slash + 1), subtype);
}

TEST(NameStyle, MediaTypesHaveARegisteredForm) {
    for (const fiformat::Format &f : fiformat::kFormats) {
        SCOPED_TRACE(std::to_string(f.id) + " " + f.mediaType);
        EXPECT_TRUE(MediaTypeHasARegistrationForm(f.mediaType));
    }
    EXPECT_FALSE(MediaTypeHasARegistrationForm("image/X-PCX"));
    EXPECT_FALSE(MediaTypeHasARegistrationForm("picture/png"));
}

}  // namespace
