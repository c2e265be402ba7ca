/*
 * Makes the report page and puts it in the file named by the options. CheckReportFile only tries
 * to open the path, while WriteReportFile gathers the run's facts, has RenderReport build the
 * whole page in memory and then writes it in one go. Both return an empty string on success and
 * the system's reason otherwise.
 */
#include "report_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "report_html.h"

#ifndef FID_VERSION
#define FID_VERSION "unknown"
#endif

namespace fid {
namespace {

// The one line of the report that differs between two runs over the same
// files: when it was made and how long the run took.
std::string MadeLine(std::chrono::steady_clock::time_point started) {
    // The steady clock measures the duration, so a change of the system time during the run cannot
    // distort it; the date comes from the wall clock.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", &utc);
    char line[128];
    std::snprintf(line, sizeof line, "Made by fid %s on %s in %.1f s.", FID_VERSION, when, seconds);
    return line;
}

ReportFacts FactsOf(const Options &options, std::chrono::steady_clock::time_point started) {
    ReportFacts facts;
    facts.madeLine = MadeLine(started);
    facts.roots = options.paths;
    if (!options.filesFrom.empty())
        facts.roots.push_back("the list " + (options.filesFrom == "-" ? std::string("on standard input") : options.filesFrom));
    facts.catalogue = options.extended ? "extended" : "classic";
    facts.textFallback = options.textFallback;
    return facts;
}

}  // namespace

std::string CheckReportFile(const std::string &path) {
    // Append mode creates a missing file but leaves an existing report's contents alone, which
    // "wb" would cut to nothing.
    std::FILE *file = std::fopen(path.c_str(), "ab");
    if (file == nullptr) return std::strerror(errno);
    std::fclose(file);
    return "";
}

std::string WriteReportFile(const Options &options, const Collection &collection,
                            std::chrono::steady_clock::time_point started) {
    // Rendered before the file is opened, since opening with "wb" empties it.
    std::string page = RenderReport(collection, FactsOf(options, started));
    std::FILE *file = std::fopen(options.report.c_str(), "wb");
    if (file == nullptr) return std::strerror(errno);
    bool written = std::fwrite(page.data(), 1, page.size(), file) == page.size();
    int error = written ? 0 : errno;
    // Closing flushes what stdio still buffers, so a full disk may show up only here. An earlier
    // write error is kept.
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    return written ? "" : std::strerror(error != 0 ? error : EIO);
}

}  // namespace fid
