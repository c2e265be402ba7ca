// X bitmaps and pixmaps, which are C source text. An X bitmap is two or four
// "#define" lines (width, height, optionally the hot spot) and then a
// "static" array; an X pixmap opens with the comment "/* XPM */". Both are
// judged on the blank-separated tokens of the file's first block.
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>

#include "checkers/checkers.h"
#include "io/first_block.h"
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
using Bytes = std::span<const uint8_t>;

// Copies the run of non-white-space bytes at index (at most 48 of them, and
// never past the block) into token, NUL-ended, and returns the index after it.
size_t CopyToken(Bytes block, size_t index, char *token) {
    size_t len = 0;
    while (index < block.size() && len < size_t(kMaxTokenBytes) && !IsWhiteSpace(block[index])) {
        token[len++] = static_cast<char>(block[index++]);
    }
    token[len] = '\0';
    return index;
}

size_t SkipWhiteSpace(Bytes block, size_t index) {
    while (index < block.size() && IsWhiteSpace(block[index])) ++index;
    return index;
}

// Index of the first byte c at or after from, if the block holds one.
std::optional<size_t> FindByte(Bytes block, size_t from, uint8_t c) {
    if (from >= block.size()) return std::nullopt;
    const void *hit = std::memchr(block.data() + from, c, block.size() - from);
    if (hit == nullptr) return std::nullopt;
    return size_t(static_cast<const uint8_t *>(hit) - block.data());
}

void CutToken(char *token, size_t len) {
    if (std::strlen(token) > len) token[len] = '\0';
}

bool TokenIs(const char *token, const char *literal) { return std::strcmp(token, literal) == 0; }

// Where the bitmap's tokens start: at 0, or, when the file opens with a
// comment, at the first "#" after the comment's second "/"; none if there
// is no such "#".
std::optional<size_t> XbmTokenStart(Bytes block) {
    if (block[0] != '/') return 0;
    std::optional<size_t> slash = FindByte(block, 1, '/');
    if (!slash) return std::nullopt;
    return FindByte(block, *slash, '#');
}

// The fourteen tokens, each of which must be followed by at least one more
// byte of the block.
bool TakeXbmTokens(Bytes block, size_t index, Token tokens[kXbmTokens]) {
    for (int t = 0; t < kXbmTokens; ++t) {
        if (index >= block.size()) return false;
        index = CopyToken(block, index, tokens[t]);
        if (index >= block.size()) return false;
        index = SkipWhiteSpace(block, index);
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

// The first block of the host object (at most kBlockSize bytes); none when
// the host fails.
std::optional<Bytes> ReadFirstBlock(FIReader *reader) {
    uint16_t got = 0;
    const uint8_t *block = FIRawFirstBlock(reader, kBlockSize, &got);
    if (block == nullptr) return std::nullopt;
    return Bytes(block, got < kBlockSize ? got : kBlockSize);
}

}  // namespace

uint16_t FICheckXbm(FIReader *reader) {
    std::optional<Bytes> block = ReadFirstBlock(reader);
    if (!block || block->size() < size_t(kMinXbmBytes)) return 0;
    std::optional<size_t> start = XbmTokenStart(*block);
    if (!start) return 0;
    // The first token is the first "#define": one that does not begin with
    // those six bytes decides the answer before the rest are taken.
    Bytes first = block->subspan(*start);
    if (first.size() < kKeywordBytes || std::memcmp(first.data(), kDefine, kKeywordBytes) != 0) return 0;

    Token tokens[kXbmTokens];
    if (!TakeXbmTokens(*block, *start, tokens)) return 0;
    for (int t = 0; t < kXbmTokens; t += kTokensPerLine) CutToken(tokens[t], kKeywordBytes);

    constexpr int kSizeOnly = 2;     // width and height
    constexpr int kWithHotSpot = 4;  // width, height, x and y of the hot spot
    return IsXbmLayout(tokens, kSizeOnly) || IsXbmLayout(tokens, kWithHotSpot) ? kXbm : 0;
}

uint16_t FICheckXpm(FIReader *reader) {
    std::optional<Bytes> block = ReadFirstBlock(reader);
    if (!block || block->empty()) return 0;
    // The first token is taken from the block's first byte on, no blank
    // skipped before it: the block must open with the comment's two bytes.
    if (block->size() < 2 || (*block)[0] != '/' || (*block)[1] != '*') return 0;

    // "/*", "XPM" and "*/", each compared by its own length so that variants
    // such as "/** XPM2 */" count too.
    static constexpr const char *kOpening[kXpmTokens] = {"/*", "XPM", "*/"};
    Token tokens[kXpmTokens];
    size_t index = 0;
    for (int t = 0; t < kXpmTokens; ++t) {
        index = CopyToken(*block, index, tokens[t]);
        index = SkipWhiteSpace(*block, index);
        CutToken(tokens[t], std::strlen(kOpening[t]));
        if (!TokenIs(tokens[t], kOpening[t])) return 0;
    }
    return kXpm;
}
