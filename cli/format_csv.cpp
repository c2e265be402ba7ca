// CSV as RFC 4180 has it: a header line, CRLF line ends, a field quoted when
// it holds a comma, a quote, CR or LF, quotes doubled inside. One record per
// input; a failed one has an empty id, name and media type and its reason in
// "error". The evidence columns are always there, empty where they do not apply.
#include "csv_field.h"
#include "explanation.h"
#include "format.h"

namespace fid {
namespace {

class CsvFormat final : public RecordFormat {
public:
    explicit CsvFormat(const Options &options) : RecordFormat(options.raw), explain_(options.explain) {}

    bool CarriesErrors() const override { return true; }

    void Header(std::string &out) const override {
        out += "path,id,name,media_type,error,basis,entry,checker,rule,warning";
        if (explain_) out += ",explain";
        out += kCsvLineEnd;
    }

    void Record(const Outcome &outcome, std::string &out) const override {
        AppendCsvField(out, outcome.path);
        out += ',';
        if (outcome.identified) {
            out += std::to_string(outcome.id);
            out += ',';
            AppendCsvField(out, outcome.name);
            out += ',';
            AppendCsvField(out, outcome.mediaType);
            out += ',';
        } else {
            out += ",,,";
            AppendCsvField(out, outcome.error);
        }
        AppendEvidence(outcome, out);
        if (explain_) {
            out += ',';
            if (outcome.identified) AppendCsvField(out, ExplainPhrase(outcome));
        }
        out += kCsvLineEnd;
    }

private:
    // basis, entry, checker, rule, warning; an empty field where one does not apply.
    static void AppendEvidence(const Outcome &outcome, std::string &out) {
        out += ',';
        out += BasisWord(outcome.basis);
        out += ',';
        if (outcome.entry != 0) out += std::to_string(outcome.entry);
        out += ',';
        AppendCsvField(out, outcome.checkerName);
        out += ',';
        AppendCsvField(out, outcome.ruleName);
        out += ',';
        if (outcome.warning != nullptr) AppendCsvField(out, outcome.warning);
    }

    bool explain_;
};

}  // namespace

std::unique_ptr<RecordFormat> MakeCsvFormat(const Options &options) {
    return std::make_unique<CsvFormat>(options);
}

}  // namespace fid
