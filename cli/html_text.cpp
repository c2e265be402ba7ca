#include "html_text.h"

#include "json_string.h"

namespace fid {
namespace {

constexpr const char *kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

void AppendOctal(std::string &out, unsigned char c) {
    out += '\\';
    out += char('0' + (c >> 6));
    out += char('0' + ((c >> 3) & 7));
    out += char('0' + (c & 7));
}

void AppendAscii(std::string &out, unsigned char c) {
    switch (c) {
        case '&': out += "&amp;"; return;
        case '<': out += "&lt;"; return;
        case '>': out += "&gt;"; return;
        case '"': out += "&quot;"; return;
        default: break;
    }
    if (c < kFirstPrintable || c == kDelete) AppendOctal(out, c);
    else out += char(c);
}

}  // namespace

void AppendHtmlText(std::string &out, std::string_view bytes) {
    while (!bytes.empty()) {
        size_t n = Utf8SequenceLength(bytes);
        if (n == 0) {
            out += kReplacement;
            n = 1;
        } else if (n == 1) {
            AppendAscii(out, static_cast<unsigned char>(bytes[0]));
        } else {
            out.append(bytes.substr(0, n));
        }
        bytes.remove_prefix(n);
    }
}

std::string HtmlText(std::string_view bytes) {
    std::string out;
    AppendHtmlText(out, bytes);
    return out;
}

}  // namespace fid
