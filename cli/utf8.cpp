/*
 * Splits bytes into well-formed UTF-8 sequences. AppendWellFormed asks Utf8SequenceLength about
 * the front of what is left, writes that piece and moves past it until nothing remains.
 */
#include "utf8.h"

namespace fid {

size_t Utf8SequenceLength(std::string_view s) {
    if (s.empty()) return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    auto continuation = [&](size_t i) { return i < s.size() && (byte(i) & 0xC0) == 0x80; };
    unsigned char b0 = byte(0);
    if (b0 < 0x80) return 1;
    // C0 and C1 are left out because they could only start overlong forms of values below 0x80.
    if (b0 >= 0xC2 && b0 <= 0xDF) return continuation(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        // Checks the bounds too, so the byte(1) reads below stay inside s.
        if (!continuation(1) || !continuation(2)) return 0;
        if (b0 == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
        if (b0 == 0xED && byte(1) > 0x9F) return 0;   // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (b0 == 0xF0 && byte(1) < 0x90) return 0;   // overlong
        if (b0 == 0xF4 && byte(1) > 0x8F) return 0;   // past U+10FFFF
        return 4;
    }
    return 0;
}

}  // namespace fid

namespace fid {

void AppendWellFormed(std::string &out, std::string_view bytes, void (*appendAscii)(std::string &, unsigned char)) {
    static constexpr const char *kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
    while (!bytes.empty()) {
        size_t n = Utf8SequenceLength(bytes);
        if (n == 0) {
            out += kReplacement;
            // Skipping one byte keeps the loop moving: E2 82 41 gives two U+FFFD, then A.
            n = 1;
        } else if (n == 1) {
            appendAscii(out, static_cast<unsigned char>(bytes[0]));
        } else {
            out.append(bytes.substr(0, n));
        }
        bytes.remove_prefix(n);
    }
}

}  // namespace fid
