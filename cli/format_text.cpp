// The line format: "PATH: NAME (ID)", or the media type with --mime; -b
// leaves out the path; --explain adds what decided in brackets. Control
// characters in paths are escaped unless --raw.
#include "escape.h"
#include "explanation.h"
#include "format.h"

namespace fid {
namespace {

constexpr const char *kUnnamed = "unnamed format";

class TextFormat final : public RecordFormat {
public:
    explicit TextFormat(const Options &options)
        : RecordFormat(options.raw), brief_(options.brief), mime_(options.mime), explain_(options.explain) {}

    void Record(const Outcome &outcome, std::string &out) const override {
        if (!brief_) {
            AppendShownPath(out, outcome.path, RawPaths());
            out += ": ";
        }
        if (mime_) {
            out += outcome.mediaType;
            if (const char *charset = CharsetName(outcome.why.charset)) {
                out += "; charset=";
                out += charset;
            }
        } else {
            out += outcome.name.empty() ? kUnnamed : outcome.name;
            out += " (";
            out += std::to_string(outcome.id);
            out += ')';
        }
        if (explain_) {
            out += " [";
            out += ExplainPhrase(outcome);
            out += ']';
        }
        out += '\n';
    }

private:
    bool brief_;
    bool mime_;
    bool explain_;
};

}  // namespace

std::unique_ptr<RecordFormat> MakeTextFormat(const Options &options) {
    return std::make_unique<TextFormat>(options);
}

}  // namespace fid
