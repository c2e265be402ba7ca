// Output formats: how one outcome is written to standard output.
#pragma once

#include <memory>
#include <string>

#include "options.h"
#include "outcome.h"

namespace fid {

class RecordFormat {
public:
    // rawPaths: --raw, paths in text and messages as they are, not escaped.
    explicit RecordFormat(bool rawPaths = false) : rawPaths_(rawPaths) {}
    virtual ~RecordFormat() = default;

    // Written once before the first record (the CSV header line).
    virtual void Header(std::string &) const {}

    // Appends the record of one outcome. Called for failures only when
    // CarriesErrors() says so; otherwise failures appear on stderr alone.
    virtual void Record(const Outcome &outcome, std::string &out) const = 0;

    // Whether failed outcomes get a record in the output too (the machine
    // formats do, so that every input has exactly one record).
    virtual bool CarriesErrors() const { return false; }

    // The line on standard error for a failed outcome: "fid: PATH: reason",
    // with the path escaped unless --raw.
    virtual void ErrorLine(const Outcome &outcome, std::string &out) const;

protected:
    bool RawPaths() const { return rawPaths_; }

private:
    bool rawPaths_;
};

std::unique_ptr<RecordFormat> MakeTextFormat(const Options &options);
std::unique_ptr<RecordFormat> MakeJsonFormat(const Options &options);
std::unique_ptr<RecordFormat> MakeCsvFormat(const Options &options);

std::unique_ptr<RecordFormat> MakeFormat(const Options &options);

}  // namespace fid
