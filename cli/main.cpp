// fid: identify files by their content.
//
// main wires the pieces together: the options, the inputs (paths, walked
// folders, the --files-from list), the pipeline that identifies them on
// N threads, and the reporter that writes them out in input order.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "escape.h"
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

// "fid: WHAT: reason" on standard error; a path is escaped unless --raw.
void SayError(const fid::Options &options, const std::string &what, const std::string &reason) {
    std::string shown = fid::ShownPath(what, options.raw);
    std::fprintf(stderr, "fid: %s: %s\n", shown.c_str(), reason.c_str());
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
std::string FeedInputs(const fid::Options &options, fid::PathList &list, fid::Pipeline &pipeline,
                       const fid::Reporter &reporter) {
    fid::InputSink submit = [&](fid::Input &&input) {
        // Once standard output is gone (a reader that closed the pipe), the
        // rest is not identified: nobody would see it.
        if (reporter.WriteErrno() != 0) return;
        pipeline.Submit(std::move(input));
    };
    fid::FolderSink walk = [&](const std::string &root, const struct stat &st) {
        if (reporter.WriteErrno() != 0) return;
        pipeline.SubmitFolder(root, st);
    };
    for (const std::string &path : options.paths) fid::ExpandPath(path, options, submit, walk);
    if (options.filesFrom.empty()) return {};
    return list.ForEach(
        options.nulSeparated,
        [&](std::string &&path) {
            if (path.find('\0') != std::string::npos) submit(BadListedPath(std::move(path)));
            else fid::ExpandPath(path, options, submit, walk);
        },
        [&] { pipeline.BeforeWaiting(); });
}

// Standard output could not be written: a message and status 1, except
// for a closed pipe (the reader has gone, as after `fid -r . | head`),
// which stays quiet as it does for other filters.
int WriteFailed(const fid::Options &options, int error) {
    if (error != EPIPE) SayError(options, "standard output", error != 0 ? std::strerror(error) : "write error");
    return kExitSomeFailed;
}

// Whatever printing to stdout gave, with errno set when it failed.
bool FlushedStdout() {
    errno = 0;
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

// False, with errno set, when standard output could not take the table.
bool PrintSummary(const fid::Options &options, const fid::Reporter &reporter) {
    // The table goes with the lines of the text format; after JSON or CSV it
    // would break the stream for its reader, so it goes to stderr.
    bool toStdout = options.format == fid::OutputFormat::Text;
    std::FILE *to = toStdout ? stdout : stderr;
    reporter.Totals().Print(to);
    if (!toStdout) {
        std::fflush(stderr);
        return true;
    }
    return FlushedStdout();
}

// The number of inputs, when it is known before the run: no folder walks,
// and a list (if any) that can be counted beforehand. -1 when not.
int64_t KnownTotal(const fid::Options &options, const fid::PathList &list) {
    if (options.recursive) return -1;
    int64_t listed = options.filesFrom.empty() ? 0 : list.CountPaths(options.nulSeparated);
    return listed < 0 ? -1 : listed + int64_t(options.paths.size());
}

int Run(const fid::Options &options) {
    const auto started = std::chrono::steady_clock::now();
    fid::PathList list;
    if (!options.filesFrom.empty()) {
        std::string error = list.Open(options.filesFrom);
        if (!error.empty()) {
            SayError(options, options.filesFrom, error);
            return kExitUsage;
        }
    }

    // A report that cannot be written is found out before the run, not after it.
    if (!options.report.empty()) {
        std::string error = fid::CheckReportFile(options.report);
        if (!error.empty()) {
            SayError(options, options.report, error);
            return kExitUsage;
        }
    }

    std::unique_ptr<fid::RecordFormat> format = fid::MakeFormat(options);
    fid::Progress progress(!options.quiet);
    fid::Reporter reporter(options, *format, progress);
    std::string listError;
    if (int64_t total = KnownTotal(options, list); total >= 0) progress.SetTotal(uint64_t(total));
    progress.Start();
    reporter.Begin();
    {
        fid::Pipeline pipeline(options, reporter, progress);
        listError = FeedInputs(options, list, pipeline, reporter);
        pipeline.Finish();   // tells the progress line the total once it is known
    }
    reporter.Flush();
    progress.Stop();
    if (!listError.empty()) SayError(options, options.filesFrom, listError);

    if (options.summary && !PrintSummary(options, reporter)) return WriteFailed(options, errno);
    if (!options.report.empty()) {
        std::string error = fid::WriteReportFile(options, reporter.Profile(), started);
        if (!error.empty()) {
            SayError(options, options.report, error);
            return kExitSomeFailed;
        }
    }
    if (reporter.WriteErrno() != 0) return WriteFailed(options, reporter.WriteErrno());
    return reporter.AnyFailed() || !listError.empty() ? kExitSomeFailed : kExitOk;
}

}  // namespace

int main(int argc, char **argv) {
    fid::Options options = fid::ParseOptions(argc, argv);
    switch (options.action) {
        case fid::Action::UsageError:
            std::fprintf(stderr, "fid: %s\n", fid::EscapeControls(options.usageError).c_str());
            fid::PrintUsageHint(stderr);
            return kExitUsage;
        case fid::Action::Help:
            fid::PrintHelp(stdout);
            return FlushedStdout() ? kExitOk : WriteFailed(options, errno);
        case fid::Action::Version:
            fid::PrintVersion(stdout);
            return FlushedStdout() ? kExitOk : WriteFailed(options, errno);
        case fid::Action::ListFormats: {
            GlobalOptions global(options);
            return fid::ListFormats(options) ? kExitOk : WriteFailed(options, errno);
        }
        case fid::Action::Identify: break;
    }
    GlobalOptions global(options);
    return Run(options);
}
