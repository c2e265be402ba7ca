/*
 * Copies text while replacing control characters and malformed bytes by backslash escapes.
 * AppendEscaped does the work, taking from the front of the view a printable ASCII run, one bad or
 * control byte, or one whole UTF-8 sequence at a time; EscapeControls wraps it for callers who
 * want a new string.
 */
#include "escape.h"

#include "utf8.h"

namespace fid {
namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kC1Lead = 0xC2;       // U+0080..U+009F are C2 80..C2 9F
constexpr unsigned char kC1Last = 0x9F;
constexpr size_t kTwoBytes = 2;

const char *ShortEscape(unsigned char c) {
    switch (c) {
        case '\a': return "\\a";
        case '\b': return "\\b";
        case '\t': return "\\t";
        case '\n': return "\\n";
        case '\v': return "\\v";
        case '\f': return "\\f";
        case '\r': return "\\r";
        default: return nullptr;
    }
}

void AppendEscapedByte(std::string &out, unsigned char c) {
    if (const char *escape = ShortEscape(c)) {
        out += escape;
        return;
    }
    // Three octal digits, always padded, so a digit that follows in the text cannot be read as
    // part of the escape: 0x1B gives 0, 3, 3, hence \033.
    out += '\\';
    out += char('0' + ((c >> 6) & 7));
    out += char('0' + ((c >> 3) & 7));
    out += char('0' + (c & 7));
}

bool IsC1Control(std::string_view sequence) {
    // The second byte needs no lower bound, because in well-formed UTF-8 it is at least 0x80.
    return sequence.size() == kTwoBytes && static_cast<unsigned char>(sequence[0]) == kC1Lead &&
           static_cast<unsigned char>(sequence[1]) <= kC1Last;
}

// The number of bytes at the start of bytes that are printable ASCII, which
// pass through as they are.
size_t PrintableAsciiRun(std::string_view bytes) {
    size_t n = 0;
    while (n < bytes.size()) {
        auto c = static_cast<unsigned char>(bytes[n]);
        // The upper test also stops at every byte from 0x80 on, leaving those to the UTF-8 check.
        if (c < kFirstPrintable || c >= kDelete) break;
        ++n;
    }
    return n;
}

}  // namespace

std::string EscapeControls(std::string_view bytes) {
    std::string out;
    AppendEscaped(out, bytes);
    return out;
}

void AppendEscaped(std::string &out, std::string_view bytes) {
    out.reserve(out.size() + bytes.size());
    while (!bytes.empty()) {
        // Most paths are printable ASCII throughout: such a run goes out whole.
        size_t plain = PrintableAsciiRun(bytes);
        if (plain > 0) {
            out.append(bytes.substr(0, plain));
            bytes.remove_prefix(plain);
            continue;
        }
        size_t n = Utf8SequenceLength(bytes);
        auto first = static_cast<unsigned char>(bytes[0]);
        // Length 0 means no well-formed sequence starts here. Just one byte is consumed, so valid
        // text right after a stray byte is still recognised.
        if (n == 0 || (n == 1 && (first < kFirstPrintable || first == kDelete))) {
            AppendEscapedByte(out, first);
            bytes.remove_prefix(1);
            continue;
        }
        std::string_view sequence = bytes.substr(0, n);
        // A C1 control is valid UTF-8 and would otherwise pass through; both its bytes are
        // escaped, so C2 9B becomes \302\233.
        if (IsC1Control(sequence)) {
            for (char c : sequence) AppendEscapedByte(out, static_cast<unsigned char>(c));
        } else {
            out.append(sequence);
        }
        bytes.remove_prefix(n);
    }
}

}  // namespace fid
