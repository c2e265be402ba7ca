// fid: identify files by their content.
//
// main wires the pieces together: the options, the inputs (paths, walked
// folders, the --files-from list), the pipeline that identifies them on
// N threads, and the reporter that writes them out in input order.
#include <chrono>
#include <cstdio>
#include <string>

#include "fi/fi_host.h"
#include "format.h"
#include "list_formats.h"
#include "options.h"
#include "path_list.h"
#include "pipeline.h"
#include "progress.h"
#include "report_file.h"
#include "reporter.h"
#include "usage.h"
#include "walk.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;

// The library reads its options from the host's global option set; it lives
// for the whole run.
class GlobalOptions {
public:
    explicit GlobalOptions(const fid::Options &options) : set_(UTCreateOptionSet()) {
        if (set_ == nullptr) return;
        uint32_t flags = (options.textFallback ? FI_IDFLAG_TEXT : 0u) | (options.extended ? FI_IDFLAG_EXTENDED : 0u);
        UTSetOption(set_, FIOPT_IDFLAGS, flags);
        UTSetGlobalOptionSet(set_);
    }
    ~GlobalOptions() {
        UTSetGlobalOptionSet(nullptr);
        UTFreeOptionSet(set_);
    }
    GlobalOptions(const GlobalOptions &) = delete;
    GlobalOptions &operator=(const GlobalOptions &) = delete;

private:
    UTOptionSet *set_;
};

void SayError(const std::string &what, const std::string &reason) {
    std::fprintf(stderr, "fid: %s: %s\n", what.c_str(), reason.c_str());
}

// A path read from a list cannot hold a NUL byte; such a line is reported
// instead of being cut short at the NUL.
fid::Input BadListedPath(std::string path) {
    fid::Input input;
    input.kind = fid::Input::Kind::Failed;
    input.path = std::move(path);
    input.error = "path contains a NUL byte (use -0 for a NUL-separated list)";
    return input;
}

// Hands every input to the pipeline: the command-line paths first, then the
// list. Returns the reason the list could not be read to its end, or "".
std::string FeedInputs(const fid::Options &options, fid::PathList &list, fid::Pipeline &pipeline) {
    fid::InputSink submit = [&](fid::Input &&input) { pipeline.Submit(std::move(input)); };
    for (const std::string &path : options.paths) fid::ExpandPath(path, options, submit);
    if (options.filesFrom.empty()) return {};
    return list.ForEach(
        options.nulSeparated,
        [&](std::string &&path) {
            if (path.find('\0') != std::string::npos) submit(BadListedPath(std::move(path)));
            else fid::ExpandPath(path, options, submit);
        },
        [&] { pipeline.BeforeWaiting(); });
}

void PrintSummary(const fid::Options &options, const fid::Reporter &reporter) {
    // The table goes with the lines of the text format; after JSON or CSV it
    // would break the stream for its reader, so it goes to stderr.
    std::FILE *to = options.format == fid::OutputFormat::Text ? stdout : stderr;
    reporter.Totals().Print(to);
    std::fflush(to);
}

int Run(const fid::Options &options) {
    const auto started = std::chrono::steady_clock::now();
    fid::PathList list;
    if (!options.filesFrom.empty()) {
        std::string error = list.Open(options.filesFrom);
        if (!error.empty()) {
            SayError(options.filesFrom, error);
            return kExitUsage;
        }
    }

    // A report that cannot be written is found out before the run, not after it.
    if (!options.report.empty()) {
        std::string error = fid::CheckReportFile(options.report);
        if (!error.empty()) {
            SayError(options.report, error);
            return kExitUsage;
        }
    }

    std::unique_ptr<fid::RecordFormat> format = fid::MakeFormat(options);
    fid::Progress progress(!options.quiet);
    fid::Reporter reporter(options, *format, progress);
    std::string listError;
    progress.Start();
    reporter.Begin();
    {
        fid::Pipeline pipeline(options.jobs, reporter);
        listError = FeedInputs(options, list, pipeline);
        pipeline.Finish();
    }
    reporter.Flush();
    progress.Stop();
    if (!listError.empty()) SayError(options.filesFrom, listError);

    if (options.summary) PrintSummary(options, reporter);
    if (!options.report.empty()) {
        std::string error = fid::WriteReportFile(options, reporter.Profile(), started);
        if (!error.empty()) {
            SayError(options.report, error);
            return kExitSomeFailed;
        }
    }
    if (!reporter.WriteError().empty() || std::ferror(stdout)) {
        SayError("standard output", reporter.WriteError().empty() ? "write error" : reporter.WriteError());
        return kExitSomeFailed;
    }
    return reporter.AnyFailed() || !listError.empty() ? kExitSomeFailed : kExitOk;
}

}  // namespace

int main(int argc, char **argv) {
    fid::Options options = fid::ParseOptions(argc, argv);
    switch (options.action) {
        case fid::Action::UsageError:
            std::fprintf(stderr, "fid: %s\n", options.usageError.c_str());
            fid::PrintUsageHint(stderr);
            return kExitUsage;
        case fid::Action::Help:
            fid::PrintHelp(stdout);
            return std::fflush(stdout) == 0 ? kExitOk : kExitSomeFailed;
        case fid::Action::Version:
            fid::PrintVersion(stdout);
            return std::fflush(stdout) == 0 ? kExitOk : kExitSomeFailed;
        case fid::Action::ListFormats: {
            GlobalOptions global(options);
            return fid::ListFormats(options) ? kExitOk : kExitSomeFailed;
        }
        case fid::Action::Identify: break;
    }
    GlobalOptions global(options);
    return Run(options);
}
