// Writes outcomes, in the order it is given them: the record on standard
// output, the reason on standard error for a failure; counts for --summary,
// the collection profile for --report, and the exit status.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "collection.h"
#include "format.h"
#include "progress.h"
#include "summary.h"

namespace fid {

class Reporter {
public:
    Reporter(const Options &options, const RecordFormat &format, Progress &progress);

    void Begin();                         // the header, if the format has one
    void Report(const Outcome &outcome);
    // Report in two halves, so that records are made on many threads and
    // written on one: FormatRecord appends to out the record outcome gets on
    // standard output (nothing where it gets none), and may be called on any
    // thread; ReportFormatted, called in order as Report is, reports outcome
    // with that record.
    void FormatRecord(const Outcome &outcome, std::string &out) const;
    void ReportFormatted(const Outcome &outcome, std::string_view record);
    void Flush();                         // everything held so far goes out

    bool AnyFailed() const { return anyFailed_; }
    // The reason standard output could not be written; empty when it could.
    const std::string &WriteError() const { return writeError_; }
    // Its errno (EPIPE: the reader has gone); 0 when it could be written.
    // Read from any thread: the producer stops handing in work once it is set.
    int WriteErrno() const { return writeErrno_.load(std::memory_order_relaxed); }
    const Summary &Totals() const { return summary_; }
    const Collection &Profile() const { return collection_; }

private:
    bool Account(const Outcome &outcome);
    void RecordWritten();
    void Write(const std::string &bytes);

    const RecordFormat &format_;
    Progress &progress_;
    const bool stdoutIsTerminal_;
    const bool keepSummary_;
    const bool keepProfile_;
    const bool writeRecords_;
    std::string buffer_;
    std::string writeError_;
    std::atomic<int> writeErrno_{0};
    bool anyFailed_ = false;
    Summary summary_;
    Collection collection_;
};

}  // namespace fid
