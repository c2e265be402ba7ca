// Text for HTML: any bytes made safe to stand in an element or a quoted
// attribute of a UTF-8 page.
#pragma once

#include <string>
#include <string_view>

namespace fid {

// Appends bytes with &, <, > and " escaped. Well-formed UTF-8 passes
// through; a control character is shown as a backslash and three octal
// digits, as fid shows it in text output, and a byte that is not part of a
// well-formed sequence becomes U+FFFD.
void AppendHtmlText(std::string &out, std::string_view bytes);

std::string HtmlText(std::string_view bytes);

}  // namespace fid
