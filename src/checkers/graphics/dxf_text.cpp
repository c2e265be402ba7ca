// Text DXF: pairs of lines, a numeric group code and its value. A drawing
// opens with group code 0 and "SECTION", possibly after comment pairs
// (group code 999).
#include <cstring>
#include <optional>
#include <span>

#include "checkers/checkers.h"
#include "checkers/graphics/text_lines.h"
#include "io/byte_scan.h"
#include "io/white_space.h"
#include "io/window_ahead.h"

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
// the end of the line (or at a NUL, where the line's text would end) or at a
// blank. Anything else is not a group code.
bool ParseGroupCode(std::span<const uint8_t> line, uint32_t *value) {
    size_t i = 0;
    while (i < line.size() && IsBlank(static_cast<char>(line[i]))) ++i;
    uint32_t v = 0;
    for (; i < line.size() && line[i] != '\0' && !IsBlank(static_cast<char>(line[i])); ++i) {
        if (line[i] < '0' || line[i] > '9') return false;
        v = v * 10u + static_cast<uint32_t>(line[i] - '0');  // wraps, as an unsigned field does
    }
    *value = v;
    return true;
}

bool ParseGroupCode(const char *line, uint32_t *value) {
    return ParseGroupCode(std::span(reinterpret_cast<const uint8_t *>(line), std::strlen(line)), value);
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

// --- The same reading over the reader's window, in place -------------------

// The window's bytes from a position; a read that would need a byte past
// them sends the whole test back to the reader.
struct WindowLines {
    std::span<const uint8_t> bytes;
    size_t at = 0;

    // SkipLeadingWhiteSpace: false when the window ends inside the blanks.
    bool SkipWhiteSpace() {
        while (at < bytes.size() && IsWhiteSpace(bytes[at])) ++at;
        return at < bytes.size();
    }

    // FIReadTextLine, for a line that ends inside the window (at its break,
    // with the break's partner byte there to be looked at, or at maxLen
    // bytes), its bytes left in place; false for any other.
    bool TakeLine(std::span<const uint8_t> *line, uint16_t maxLen) {
        static constexpr uint8_t kBreaks[] = {'\n', '\r'};
        size_t left = bytes.size() - at;
        size_t stored = FIFindAnyOf(bytes.data() + at, left < maxLen ? left : maxLen, kBreaks);
        if (stored == left) return false;  // the line runs to the window's end
        *line = bytes.subspan(at, stored);
        at += stored;
        if (stored == maxLen) return true;
        uint8_t partner = bytes[at] == '\n' ? '\r' : '\n';
        if (++at == bytes.size()) return false;  // the partner byte lies past the window
        if (bytes[at] == partner) ++at;
        return true;
    }

    // The same, the line copied into dest as FIReadTextLine stores it.
    bool ReadLine(char *dest, uint16_t maxLen) {
        std::span<const uint8_t> line;
        if (!TakeLine(&line, maxLen)) return false;
        std::memcpy(dest, line.data(), line.size());
        dest[line.size()] = '\0';
        return true;
    }
};

// The drawing test over the bytes the reader holds in its window, taking
// the bytes it read when it comes to an answer there; none when a line
// runs past them, the reader then untouched.
std::optional<uint16_t> DxfInWindow(FIReader *reader, char *line) {
    WindowLines w{FIWindowAhead(reader)};
    auto answer = [&](uint16_t id) {
        FIWindowTake(reader, w.at);
        return std::optional<uint16_t>(id);
    };
    // Group codes and comments are looked at in place; only the value line,
    // which the word test changes, is copied.
    std::span<const uint8_t> codeLine, comment;
    if (!w.SkipWhiteSpace() || !w.TakeLine(&codeLine, kMaxLineBytes)) return std::nullopt;
    for (;;) {
        uint32_t code = 0;
        if (!ParseGroupCode(codeLine, &code)) return answer(0);
        if (code == kEntityCode) break;
        if (code != kCommentCode) return answer(0);
        if (!w.TakeLine(&comment, kMaxLineBytes) || !w.TakeLine(&codeLine, kMaxLineBytes)) return std::nullopt;
    }
    if (!w.ReadLine(line, kMaxLineBytes)) return std::nullopt;
    return answer(IsSectionWord(line) ? kDxfText : 0);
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
    char line[kMaxLineBytes + 1];
    if (std::optional<uint16_t> answer = DxfInWindow(reader, line)) return *answer;
    SkipLeadingWhiteSpace(reader);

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
