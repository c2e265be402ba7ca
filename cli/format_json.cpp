// JSON Lines: one object per input, in input order. A path that is not
// well-formed UTF-8 is written with U+FFFD in "path" and its exact bytes in
// "path_hex", so that every record is valid JSON and no path is lost.
#include "explanation.h"
#include "format.h"
#include "json_string.h"

namespace fid {
namespace {

void AppendKey(std::string &out, const char *key) {
    out += ",\"";
    out += key;
    out += "\":";
}

class JsonFormat final : public RecordFormat {
public:
    explicit JsonFormat(const Options &options) : explain_(options.explain) {}

    bool CarriesErrors() const override { return true; }

    // Standard error gets the same record, so that it too stays JSON Lines.
    void ErrorLine(const Outcome &outcome, std::string &out) const override { Record(outcome, out); }

    void Record(const Outcome &outcome, std::string &out) const override {
        out += "{\"path\":";
        AppendJsonString(out, outcome.path);
        if (!IsWellFormedUtf8(outcome.path)) {
            AppendKey(out, "path_hex");
            AppendJsonString(out, Hex(outcome.path));
        }
        if (!outcome.identified) {
            AppendKey(out, "error");
            AppendJsonString(out, outcome.error);
            out += "}\n";
            return;
        }
        AppendKey(out, "id");
        out += std::to_string(outcome.id);
        AppendKey(out, "name");
        AppendJsonString(out, outcome.name);
        AppendKey(out, "media_type");
        AppendJsonString(out, outcome.mediaType);
        if (explain_) AppendExplanation(outcome, out);
        out += "}\n";
    }

private:
    static void AppendExplanation(const Outcome &outcome, std::string &out) {
        const FIExplanation &why = outcome.why;
        AppendKey(out, "explain");
        out += "{\"decided_by\":";
        AppendJsonString(out, DecidedByWord(why));
        if (why.entry != 0) {
            AppendKey(out, "entry");
            out += std::to_string(why.entry);
        }
        if (why.checker != 0) {
            AppendKey(out, "checker");
            AppendJsonString(out, outcome.checkerName);
            AppendKey(out, "checker_id");
            out += std::to_string(why.checker);
        }
        if (why.rule != 0) {
            AppendKey(out, "rule");
            out += std::to_string(why.rule);
            AppendKey(out, "rule_name");
            AppendJsonString(out, outcome.ruleName);
        }
        if (const char *charset = CharsetName(why.charset)) {
            AppendKey(out, "charset");
            AppendJsonString(out, charset);
        }
        AppendKey(out, "entries_tried");
        out += std::to_string(why.entriesRun);
        out += '}';
    }

    bool explain_;
};

}  // namespace

std::unique_ptr<RecordFormat> MakeJsonFormat(const Options &options) {
    return std::make_unique<JsonFormat>(options);
}

}  // namespace fid
