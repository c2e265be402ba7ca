// Whether the head of a file is text, and in which encoding: UTF-8 (with or
// without a byte-order mark; pure ASCII reported as such), or UTF-16 or
// UTF-32 announced by their byte-order mark.
//
// Text here means well-formed code sequences with no NUL and few control
// characters:
//   - tab, line feed, form feed and carriage return are layout, never counted;
//   - bell, backspace, vertical tab, SUB and escape are tolerated up to half
//     of the characters (overstruck man pages are one backspace in three,
//     coloured logs carry an escape before every colour change);
//   - every other C0 or C1 control and DEL is tolerated up to one in 64
//     characters: a stray one in a long file, never a run of them;
//   - a NUL, an ill-formed sequence (overlong forms, surrogates in UTF-8,
//     code points beyond U+10FFFF, unpaired UTF-16 surrogates) is never text.
// A sequence cut off by the end of the head, when the file goes on beyond
// it, counts as well formed: the bytes that would complete it were not read.
#pragma once

#include <cstdint>
#include <span>

namespace fitext {

// What an encoding scan found: the FI_CHARSET_... (FI_CHARSET_NONE when the
// bytes are not text) and how many bytes of byte-order mark begin the head.
struct EncodingVerdict {
    uint16_t charset = 0;
    uint8_t markLength = 0;
};

// Tallies of the control characters met, and the shares the rules allow.
struct ControlCensus {
    uint32_t characters = 0;  // all characters examined
    uint32_t tolerated = 0;   // bell, backspace, vertical tab, SUB, escape
    uint32_t stray = 0;       // every other control but the layout ones and NUL
    bool nul = false;

    void Count(uint32_t codePoint);
    bool Acceptable() const;
};

// The encoding of a head. cut: the file goes on beyond the head.
// asciiPrefix: how many of its first bytes are known to be tab, LF, CR or
// 0x20 to 0x7E (the head's ASCII run), which need no second look.
EncodingVerdict ClassifyEncoding(std::span<const uint8_t> head, bool cut, size_t asciiPrefix = 0);

// The scans behind it, for the bytes after any byte-order mark.
enum class Utf8Kind : uint8_t { NotText, Ascii, Utf8 };
Utf8Kind ScanUtf8(std::span<const uint8_t> bytes, bool cut, size_t asciiPrefix = 0);
bool IsUtf16Text(std::span<const uint8_t> bytes, bool bigEndian, bool cut);
bool IsUtf32Text(std::span<const uint8_t> bytes, bool bigEndian, bool cut);

// The ASCII characters of UTF-16 or UTF-32 text, one byte each, for the
// rules that look for markup, JSON or armour. Other characters become 0x80,
// which those rules take as "some letter". Returns the bytes written.
size_t ProjectWideText(std::span<const uint8_t> bytes, uint16_t charset, std::span<uint8_t> out);

}  // namespace fitext
