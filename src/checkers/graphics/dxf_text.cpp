// Text DXF: pairs of lines, a numeric group code and its value. A drawing
// opens with group code 0 and "SECTION", possibly after comment pairs
// (group code 999).
#include "checkers/checkers.h"
#include "checkers/graphics/text_lines.h"
#include "io/white_space.h"

namespace {

constexpr uint16_t kDxfText = 1544;
constexpr uint16_t kMaxLineBytes = 128;
constexpr uint32_t kEntityCode = 0;
constexpr uint32_t kCommentCode = 999;
constexpr char kSectionWord[] = "SECTION";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

using fiio::IsWhiteSpace;

// Takes the byte after a line-break byte: the partner byte of a two-byte
// break belongs to it, anything else is left for the next read.
void TakeBreakPartner(FIReader *reader, uint16_t partner) {
    uint16_t c = FIGetByte(reader);
    if (c != partner) FIUngetByte(reader);
}

// The group code of a line: decimal digits after optional blanks, ending at
// the end of the line or at a blank. Anything else is not a group code.
bool ParseGroupCode(const char *line, uint32_t *value) {
    const char *p = line;
    while (IsBlank(*p)) ++p;
    uint32_t v = 0;
    for (; *p != '\0' && !IsBlank(*p); ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10u + static_cast<uint32_t>(*p - '0');  // wraps, as an unsigned field does
    }
    *value = v;
    return true;
}

// The value line of group code 0: one word, blanks around it allowed,
// compared case-insensitively by upper-casing it in place.
bool IsSectionWord(char *line) {
    char *p = line;
    while (IsBlank(*p)) ++p;
    char *word = p;
    bool blankSeen = false;
    for (; *p != '\0'; ++p) {
        if (IsBlank(*p)) {
            *p = '\0';
            blankSeen = true;
            continue;
        }
        if (blankSeen) return false;
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
    for (size_t i = 0; i < sizeof kSectionWord; ++i) {
        if (word[i] != kSectionWord[i]) return false;
    }
    return true;
}

void SkipLeadingWhiteSpace(FIReader *reader) {
    uint16_t c;
    do {
        c = FIGetByte(reader);
    } while (IsWhiteSpace(c));
    FIUngetByte(reader);
}

}  // namespace

bool FIReadTextLine(FIReader *reader, char *dest, uint16_t maxLen) {
    bool result = true;
    uint16_t stored = 0;
    while (stored < maxLen) {
        uint16_t c = FIGetByte(reader);
        if (c == '\n') {
            TakeBreakPartner(reader, '\r');
            break;
        }
        if (c == '\r') {
            TakeBreakPartner(reader, '\n');
            break;
        }
        if (c == kEndOfData) {
            result = false;
            break;
        }
        dest[stored++] = static_cast<char>(c);
    }
    dest[stored] = '\0';
    return result;
}

uint16_t FICheckDxfText(FIReader *reader) {
    if (FIReaderSeek(reader, 0, IOSEEK_SET) != 0) return 0;
    SkipLeadingWhiteSpace(reader);

    char line[kMaxLineBytes + 1];
    if (!FIReadTextLine(reader, line, kMaxLineBytes)) return 0;
    for (;;) {
        uint32_t code = 0;
        if (!ParseGroupCode(line, &code)) return 0;
        if (code == kEntityCode) break;
        if (code != kCommentCode) return 0;
        // Comment text, then the next group code.
        if (!FIReadTextLine(reader, line, kMaxLineBytes)) return 0;
        if (!FIReadTextLine(reader, line, kMaxLineBytes)) return 0;
    }
    // The file may end right after the value.
    FIReadTextLine(reader, line, kMaxLineBytes);
    return IsSectionWord(line) ? kDxfText : 0;
}
