/*
 * Appends one CSV field, quoting only where needed: a"b becomes "a""b", while plain text is copied
 * unchanged.
 */
#include "csv_field.h"

namespace fid {

void AppendCsvField(std::string &out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace fid
