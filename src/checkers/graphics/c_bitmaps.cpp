// X bitmaps and pixmaps, which are C source text. An X bitmap is two or four
// "#define" lines (width, height, optionally the hot spot) and then a
// "static" array; an X pixmap opens with the comment "/* XPM */". Both are
// judged on the blank-separated tokens of the file's first block.
#include <cstring>

#include "checkers/checkers.h"
#include "io/white_space.h"

namespace {

constexpr uint16_t kXbm = 1571;
constexpr uint16_t kXpm = 1572;

constexpr uint16_t kBlockSize = 4096;
constexpr int16_t kMaxTokenBytes = 48;
using Token = char[kMaxTokenBytes + 1];

// The smallest X bitmap source worth tokenising: two short defines and the
// start of the array declaration.
constexpr int16_t kMinXbmBytes = 42;
constexpr int kXbmTokens = 14;
constexpr int kXpmTokens = 3;

// Each line of an X bitmap's header is three tokens: the directive, a name
// and a value; its keyword is compared by its first six bytes.
constexpr int kTokensPerLine = 3;
constexpr size_t kKeywordBytes = 6;
constexpr char kDefine[] = "#defin";
constexpr char kStatic[] = "static";

using fiio::IsWhiteSpace;

// Copies the run of non-white-space bytes at index (at most 48 of them, and
// never past n) into token, NUL-ended, and returns the index after it.
int16_t CopyToken(const uint8_t *block, int16_t n, int16_t index, char *token) {
    int16_t len = 0;
    while (index < n && len < kMaxTokenBytes && !IsWhiteSpace(block[index])) {
        token[len++] = static_cast<char>(block[index++]);
    }
    token[len] = '\0';
    return index;
}

int16_t SkipWhiteSpace(const uint8_t *block, int16_t n, int16_t index) {
    while (index < n && IsWhiteSpace(block[index])) ++index;
    return index;
}

// Index of the first byte c at or after from, or -1 if none lies before n.
int16_t FindByte(const uint8_t *block, int16_t n, int16_t from, uint8_t c) {
    for (int16_t i = from; i < n; ++i) {
        if (block[i] == c) return i;
    }
    return -1;
}

void CutToken(char *token, size_t len) {
    if (std::strlen(token) > len) token[len] = '\0';
}

bool TokenIs(const char *token, const char *literal) { return std::strcmp(token, literal) == 0; }

// Where the bitmap's tokens start: at 0, or, when the file opens with a
// comment, at the first "#" after the comment's second "/". -1 if there is
// no such "#".
int16_t XbmTokenStart(const uint8_t *block, int16_t n) {
    if (block[0] != '/') return 0;
    int16_t slash = FindByte(block, n, 1, '/');
    if (slash < 0) return -1;
    return FindByte(block, n, slash, '#');
}

// The fourteen tokens, each of which must be followed by at least one more
// byte of the block.
bool TakeXbmTokens(const uint8_t *block, int16_t n, int16_t index, Token tokens[kXbmTokens]) {
    for (int t = 0; t < kXbmTokens; ++t) {
        if (index >= n) return false;
        index = CopyToken(block, n, index, tokens[t]);
        if (index >= n) return false;
        index = SkipWhiteSpace(block, n, index);
    }
    return true;
}

// "#defin" on each of `defines` header lines, then "static".
bool IsXbmLayout(const Token tokens[kXbmTokens], int defines) {
    for (int line = 0; line < defines; ++line) {
        if (!TokenIs(tokens[line * kTokensPerLine], kDefine)) return false;
    }
    return TokenIs(tokens[defines * kTokensPerLine], kStatic);
}

// The first block of the host object; null when the host fails.
const uint8_t *ReadFirstBlock(FIReader *reader, int16_t *n) {
    IOObject *io = reader->io;
    if (FIRawSeek(io, 0, IOSEEK_SET) != 0) return nullptr;
    uint16_t got = 0;
    const uint8_t *block = FIRawBlock(reader, kBlockSize, &got);
    *n = static_cast<int16_t>(got < kBlockSize ? got : kBlockSize);
    return block;
}

}  // namespace

uint16_t FICheckXbm(FIReader *reader) {
    int16_t n = 0;
    const uint8_t *block = ReadFirstBlock(reader, &n);
    if (block == nullptr || n < kMinXbmBytes) return 0;
    int16_t start = XbmTokenStart(block, n);
    if (start < 0) return 0;
    // The first token is the first "#define": one that does not begin with
    // those six bytes decides the answer before the rest are taken.
    if (n - start < int16_t(kKeywordBytes) || std::memcmp(block + start, kDefine, kKeywordBytes) != 0) return 0;

    Token tokens[kXbmTokens];
    if (!TakeXbmTokens(block, n, start, tokens)) return 0;
    for (int t = 0; t < kXbmTokens; t += kTokensPerLine) CutToken(tokens[t], kKeywordBytes);

    constexpr int kSizeOnly = 2;     // width and height
    constexpr int kWithHotSpot = 4;  // width, height, x and y of the hot spot
    return IsXbmLayout(tokens, kSizeOnly) || IsXbmLayout(tokens, kWithHotSpot) ? kXbm : 0;
}

uint16_t FICheckXpm(FIReader *reader) {
    int16_t n = 0;
    const uint8_t *block = ReadFirstBlock(reader, &n);
    if (block == nullptr || n < 1) return 0;

    // "/*", "XPM" and "*/", each compared by its own length so that variants
    // such as "/** XPM2 */" count too.
    static constexpr const char *kOpening[kXpmTokens] = {"/*", "XPM", "*/"};
    Token tokens[kXpmTokens];
    int16_t index = 0;
    for (int t = 0; t < kXpmTokens; ++t) {
        index = CopyToken(block, n, index, tokens[t]);
        index = SkipWhiteSpace(block, n, index);
        CutToken(tokens[t], std::strlen(kOpening[t]));
        if (!TokenIs(tokens[t], kOpening[t])) return 0;
    }
    return kXpm;
}
