// JSON Lines: one object per input, in input order. A path that is not
// well-formed UTF-8 is written with U+FFFD in "path" and its exact bytes in
// "path_hex", so that every record is valid JSON and no path is lost.
#include "explanation.h"
#include "format.h"
#include "json_string.h"

namespace fid {
namespace {

constexpr const char *kNull = "null";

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
        } else {
            AppendKey(out, "id");
            out += std::to_string(outcome.id);
            AppendKey(out, "name");
            AppendJsonString(out, outcome.name);
            AppendKey(out, "media_type");
            AppendJsonString(out, outcome.mediaType);
        }
        AppendEvidence(outcome, out);
        if (explain_ && outcome.identified) AppendExplanation(outcome, out);
        out += "}\n";
    }

private:
    // basis, entry, checker, rule and warning: always there, null where
    // they do not apply.
    static void AppendEvidence(const Outcome &outcome, std::string &out) {
        AppendKey(out, "basis");
        AppendJsonString(out, BasisWord(outcome.basis));
        AppendKey(out, "entry");
        out += outcome.entry != 0 ? std::to_string(outcome.entry) : kNull;
        AppendKey(out, "checker");
        AppendStringOrNull(out, outcome.checkerName);
        AppendKey(out, "rule");
        AppendStringOrNull(out, outcome.ruleName);
        AppendKey(out, "warning");
        AppendStringOrNull(out, outcome.warning == nullptr ? "" : outcome.warning);
    }

    // --explain: the words, and the numbers behind them.
    static void AppendExplanation(const Outcome &outcome, std::string &out) {
        AppendKey(out, "explain");
        out += "{\"words\":";
        AppendJsonString(out, ExplainPhrase(outcome));
        AppendKey(out, "entries_tried");
        out += std::to_string(outcome.why.entriesRun);
        if (outcome.why.rule != 0) {
            AppendKey(out, "rule_id");
            out += std::to_string(outcome.why.rule);
        }
        if (const char *charset = CharsetName(outcome.why.charset)) {
            AppendKey(out, "charset");
            AppendJsonString(out, charset);
        }
        out += '}';
    }

    static void AppendStringOrNull(std::string &out, std::string_view value) {
        if (value.empty()) out += kNull;
        else AppendJsonString(out, value);
    }

    bool explain_;
};

}  // namespace

std::unique_ptr<RecordFormat> MakeJsonFormat(const Options &options) {
    return std::make_unique<JsonFormat>(options);
}

}  // namespace fid
