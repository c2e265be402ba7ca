/*
 * Escapes bytes for HTML: AppendWellFormed walks the input and sorts out the UTF-8, while
 * AppendAscii, passed to it, decides how a single ASCII character is written.
 */
#include "html_text.h"

#include "utf8.h"

namespace fid {
namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

// Three digits of 2, 3 and 3 bits, zeros kept: 0x1B gives \033 and 0x7F gives \177.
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
    AppendWellFormed(out, bytes, AppendAscii);
}

std::string HtmlText(std::string_view bytes) {
    std::string out;
    AppendHtmlText(out, bytes);
    return out;
}

}  // namespace fid
