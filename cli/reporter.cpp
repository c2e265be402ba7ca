#include "reporter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fid {
namespace {

// Output is gathered up to this much before it is written, so that a big
// run costs few write calls; a terminal gets every line at once.
constexpr size_t kFlushThreshold = size_t{64} << 10;

}  // namespace

Reporter::Reporter(const Options &options, const RecordFormat &format, Progress &progress)
    : format_(format),
      progress_(progress),
      stdoutIsTerminal_(::isatty(STDOUT_FILENO) == 1),
      keepSummary_(options.summary),
      keepProfile_(!options.report.empty()),
      // With a report and -q the report is the output: no records.
      writeRecords_(options.report.empty() || !options.quiet) {}

void Reporter::Begin() {
    if (!writeRecords_) return;
    format_.Header(buffer_);
    if (stdoutIsTerminal_) Flush();
}

void Reporter::Report(const Outcome &outcome) {
    if (!Account(outcome)) return;
    format_.Record(outcome, buffer_);
    RecordWritten();
}

void Reporter::FormatRecord(const Outcome &outcome, std::string &out) const {
    if (!writeRecords_ || (!outcome.identified && !format_.CarriesErrors())) return;
    format_.Record(outcome, out);
}

void Reporter::ReportFormatted(const Outcome &outcome, std::string_view record) {
    if (!Account(outcome)) return;
    buffer_ += record;
    RecordWritten();
}

// Counts the outcome and says a failure on standard error; whether it gets
// a record on standard output.
bool Reporter::Account(const Outcome &outcome) {
    progress_.CountDone();
    if (keepSummary_) summary_.Add(outcome);
    if (keepProfile_) collection_.Add(outcome);
    if (!outcome.identified) {
        anyFailed_ = true;
        // A terminal shows both streams: what came before goes first.
        if (stdoutIsTerminal_) Flush();
        std::string line;
        format_.ErrorLine(outcome, line);
        progress_.Above([&] { std::fwrite(line.data(), 1, line.size(), stderr); });
        if (!format_.CarriesErrors()) return false;
    }
    return writeRecords_;
}

// A record is in the buffer: it goes out at once to a terminal, else once
// enough has gathered.
void Reporter::RecordWritten() {
    if (stdoutIsTerminal_ || buffer_.size() >= kFlushThreshold) Flush();
}

void Reporter::Flush() {
    if (buffer_.empty()) return;
    if (stdoutIsTerminal_ && progress_.Active()) progress_.Above([&] { Write(buffer_); });
    else Write(buffer_);
    buffer_.clear();
}

void Reporter::Write(const std::string &bytes) {
    if (!writeError_.empty()) return;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            writeErrno_.store(errno, std::memory_order_relaxed);
            writeError_ = std::strerror(errno);
            return;
        }
        done += size_t(n);
    }
}

}  // namespace fid
