// CSV as RFC 4180 has it: a header line, CRLF line ends, a field quoted when
// it holds a comma, a quote, CR or LF, quotes doubled inside. One record per
// input; a failed one has an empty id, name and media type and its reason in
// "error".
#include "csv_field.h"
#include "explanation.h"
#include "format.h"

namespace fid {
namespace {

class CsvFormat final : public RecordFormat {
public:
    explicit CsvFormat(const Options &options) : explain_(options.explain) {}

    bool CarriesErrors() const override { return true; }

    void Header(std::string &out) const override {
        out += "path,id,name,media_type,error";
        if (explain_) out += ",decided_by,entry,checker";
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
        if (explain_) AppendExplanation(outcome, out);
        out += kCsvLineEnd;
    }

private:
    static void AppendExplanation(const Outcome &outcome, std::string &out) {
        out += ',';
        if (!outcome.identified) {
            out += ",,";   // empty decided_by, entry and checker
            return;
        }
        out += DecidedByWord(outcome.why);
        out += ',';
        if (outcome.why.entry != 0) out += std::to_string(outcome.why.entry);
        out += ',';
        AppendCsvField(out, outcome.checkerName);
    }

    bool explain_;
};

}  // namespace

std::unique_ptr<RecordFormat> MakeCsvFormat(const Options &options) {
    return std::make_unique<CsvFormat>(options);
}

}  // namespace fid
