// Paths made safe to show on a terminal: a file name can hold any byte but
// NUL and '/', and printed as it is, one with ESC or CR in it could rewrite
// the screen or pass for another file's line.
#pragma once

#include <string>
#include <string_view>

namespace fid {

// bytes with every control character (C0, DEL and the C1 controls), and
// every byte that is not part of well-formed UTF-8, escaped as file(1) does:
// \n, \t, \r, \a, \b, \f, \v, and \ooo (three octal digits) for the rest,
// "\033" for ESC. Printable text, UTF-8 included, passes through.
std::string EscapeControls(std::string_view bytes);
// The same, appended to out: a record is built without a string of its own
// for each path.
void AppendEscaped(std::string &out, std::string_view bytes);

// The path as text output and messages show it: escaped, or with --raw as it is.
inline std::string ShownPath(std::string_view path, bool raw) {
    return raw ? std::string(path) : EscapeControls(path);
}
inline void AppendShownPath(std::string &out, std::string_view path, bool raw) {
    if (raw) out.append(path);
    else AppendEscaped(out, path);
}

}  // namespace fid
