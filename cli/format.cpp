/*
 * Chooses the formatter for the requested output and supplies the plain error line, which a format
 * inherits unless it overrides ErrorLine as the JSON one does.
 */
#include "format.h"

#include "escape.h"

namespace fid {

void RecordFormat::ErrorLine(const Outcome &outcome, std::string &out) const {
    out += "fid: ";
    AppendShownPath(out, outcome.path, rawPaths_);
    out += ": ";
    out += outcome.error;
    out += '\n';
}

std::unique_ptr<RecordFormat> MakeFormat(const Options &options) {
    switch (options.format) {
        case OutputFormat::Json: return MakeJsonFormat(options);
        case OutputFormat::Csv: return MakeCsvFormat(options);
        // Leaves the switch, so any value without a case also gets text.
        case OutputFormat::Text: break;
    }
    return MakeTextFormat(options);
}

}  // namespace fid
