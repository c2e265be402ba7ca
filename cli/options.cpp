// Command-line parsing: GNU-style long options (--name, --name=value),
// clustered short options (-rb, -j4, -j 4), "--" to end the options and a
// lone "-" as a path.
#include "options.h"

#include <sched.h>

#include <charconv>
#include <cstring>
#include <string_view>
#include <thread>

namespace fid {
namespace {

// More threads than this only adds contention; it also keeps a typo such as
// -j 80000 from trying to start that many.
constexpr unsigned kMaxJobs = 1024;

// A new option needs a value here, a row in kOptionSpecs and a case in Parser::Apply; the switch
// there has no default, so a value without a case would be accepted and change nothing.
enum class Key {
    Recursive, Follow, OneFileSystem, Exclude, FilesFrom, Nul, Brief, Format, Mime, Explain, Raw, NoText,
    Classic, Jobs, ListFormats, Summary, Report, Quiet, Help, Version,
};

// One row per option. takesValue settles how the parsers read what follows: a cluster goes on to
// its next letter after a plain option, but the rest of the argument, or else the next argument,
// belongs to one that takes a value.
struct OptionSpec {
    Key key;
    char shortName;            // '\0' when there is none
    const char *longName;
    bool takesValue;
};

// FindLong and FindShort both scan this table from the top, so its order is also the order in
// which an ambiguous prefix lists its candidates.
constexpr OptionSpec kOptionSpecs[] = {
    {Key::Recursive, 'r', "recursive", false},
    {Key::Follow, '\0', "follow", false},
    {Key::OneFileSystem, 'x', "one-file-system", false},
    {Key::Exclude, '\0', "exclude", true},
    {Key::FilesFrom, '\0', "files-from", true},
    {Key::Nul, '0', "null", false},
    {Key::Brief, 'b', "brief", false},
    {Key::Format, '\0', "format", true},
    {Key::Mime, '\0', "mime", false},
    {Key::Explain, '\0', "explain", false},
    {Key::Raw, '\0', "raw", false},
    {Key::NoText, '\0', "no-text", false},
    {Key::Classic, '\0', "classic", false},
    {Key::Jobs, 'j', "jobs", true},
    {Key::ListFormats, '\0', "list-formats", false},
    {Key::Summary, '\0', "summary", false},
    {Key::Report, '\0', "report", true},
    {Key::Quiet, 'q', "quiet", false},
    {Key::Help, 'h', "help", false},
    {Key::Version, 'V', "version", false},
};

// The long option that name spells out or is an unambiguous prefix of, as
// getopt_long accepts them; null when there is none. ambiguous lists the
// candidates when more than one begins with name.
const OptionSpec *FindLong(std::string_view name, std::string &ambiguous) {
    const OptionSpec *found = nullptr;
    size_t candidates = 0;
    for (const OptionSpec &spec : kOptionSpecs) {
        std::string_view full = spec.longName;
        // A full name wins at once, without waiting to see whether it also begins another name.
        if (name == full) return &spec;
        // An empty name, as in "--=x", would begin every option; skipping it makes it an unknown
        // option rather than an ambiguous one.
        if (name.empty() || !full.starts_with(name)) continue;
        found = &spec;
        ++candidates;
        ambiguous += " '--" + std::string(full) + "'";
    }
    // "--re" begins both recursive and report, so it returns null with both names listed; "--rec"
    // leaves one candidate. The list is emptied for a single match, because LongOption takes any
    // text in it as a sign of ambiguity.
    if (candidates > 1) return nullptr;
    ambiguous.clear();
    return found;
}

// Short names match exactly and by case: 'V' is version, while 'v' finds nothing and gives null.
const OptionSpec *FindShort(char c) {
    for (const OptionSpec &spec : kOptionSpecs)
        if (spec.shortName != '\0' && spec.shortName == c) return &spec;
    return nullptr;
}

// Fills an Options from argv in one pass. Run hands each argument to LongOption or ShortOptions,
// which look it up and call Apply; a false from any of them ends the pass. Help, version and list
// requests are only noted on the way, and Decide weighs them once everything has been read.
class Parser {
public:
    explicit Parser(Options &options) : options_(options) {}

    // Records a usage error, keeping the first message if called again. It returns false so that a
    // caller can report and stop in one statement.
    bool Fail(std::string message) {
        if (options_.action != Action::UsageError) {
            options_.action = Action::UsageError;
            options_.usageError = std::move(message);
        }
        return false;
    }

    // Carries out one option. value is empty for options that take none, and also for
    // "--exclude=", so those that need text check for it here. Repeating an option is allowed:
    // excludes add up, while for the other options with a value the last one stands.
    bool Apply(const OptionSpec &spec, std::string_view value) {
        switch (spec.key) {
            case Key::Recursive: options_.recursive = true; break;
            case Key::Follow: options_.follow = true; break;
            case Key::OneFileSystem: options_.oneFileSystem = true; break;
            case Key::Exclude:
                if (value.empty()) return Fail("--exclude needs a pattern");
                options_.excludes.emplace_back(value);
                break;
            case Key::FilesFrom:
                if (value.empty()) return Fail("--files-from needs a file name");
                options_.filesFrom = std::string(value);
                break;
            case Key::Nul: options_.nulSeparated = true; break;
            case Key::Brief: options_.brief = true; break;
            case Key::Format: return ApplyFormat(value);
            case Key::Mime: options_.mime = true; break;
            case Key::Explain: options_.explain = true; break;
            case Key::Raw: options_.raw = true; break;
            case Key::NoText: options_.textFallback = false; break;
            case Key::Classic: options_.extended = false; break;
            case Key::Jobs: return ApplyJobs(value);
            case Key::ListFormats: wantsList_ = true; break;
            case Key::Summary: options_.summary = true; break;
            case Key::Report:
                if (value.empty()) return Fail("--report needs a file name");
                options_.report = std::string(value);
                break;
            case Key::Quiet: options_.quiet = true; break;
            case Key::Help: wantsHelp_ = true; break;
            case Key::Version: wantsVersion_ = true; break;
        }
        return true;
    }

    // The three words are matched whole and in lower case, so "JSON" or an empty value is refused.
    bool ApplyFormat(std::string_view value) {
        if (value == "text") options_.format = OutputFormat::Text;
        else if (value == "json") options_.format = OutputFormat::Json;
        else if (value == "csv") options_.format = OutputFormat::Csv;
        else return Fail("unknown format '" + std::string(value) + "' (use text, json or csv)");
        return true;
    }

    bool ApplyJobs(std::string_view value) {
        unsigned jobs = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), jobs);
        // The whole value has to be a number: "4x" stops before the end, an empty value or "-1"
        // does not parse, and a number too big for unsigned sets ec. 1024 is still accepted, 1025
        // is not.
        if (ec != std::errc() || end != value.data() + value.size() || jobs > kMaxJobs)
            return Fail("--jobs needs a number from 0 (one per core) to " + std::to_string(kMaxJobs) + ", not '" +
                        std::string(value) + "'");
        options_.jobs = jobs;   // 0 stays 0 until Decide gives it the number of cores
        return true;
    }

    // One "--name" or "--name=value" argument; may consume the next argument.
    bool LongOption(std::string_view arg, int &i, int argc, char **argv) {
        std::string_view body = arg.substr(2);
        size_t eq = body.find('=');
        // Without '=' eq is npos and the name is the whole body. Only the first '=' splits, so
        // "--exclude=a=b" gives the pattern "a=b".
        std::string_view name = body.substr(0, eq);
        std::string ambiguous;
        const OptionSpec *spec = FindLong(name, ambiguous);
        if (!ambiguous.empty())
            return Fail("option '--" + std::string(name) + "' is ambiguous; possibilities:" + ambiguous);
        if (spec == nullptr) return Fail("unknown option '--" + std::string(name) + "'");
        const std::string full = spec->longName;
        if (!spec->takesValue) {
            if (eq != std::string_view::npos) return Fail("option '--" + full + "' takes no value");
            return Apply(*spec, {});
        }
        if (eq != std::string_view::npos) return Apply(*spec, body.substr(eq + 1));
        if (i + 1 >= argc) return Fail("option '--" + full + "' needs a value");
        // Moving i, which is Run's own loop index, keeps the value from being read again as an
        // argument. It is taken even when it begins with '-', which is what lets "--files-from -"
        // name standard input.
        return Apply(*spec, argv[++i]);
    }

    // A cluster of short options such as "-rbq" or "-j4".
    bool ShortOptions(std::string_view arg, int &i, int argc, char **argv) {
        for (size_t k = 1; k < arg.size(); ++k) {
            const OptionSpec *spec = FindShort(arg[k]);
            if (spec == nullptr) return Fail(std::string("unknown option '-") + arg[k] + "'");
            if (!spec->takesValue) {
                if (!Apply(*spec, {})) return false;
                continue;
            }
            // The rest of the cluster is the value, so "-rj4" sets recursive and then 4 jobs. No
            // '=' is skipped: "-j=4" passes "=4", which ApplyJobs refuses.
            if (k + 1 < arg.size()) return Apply(*spec, arg.substr(k + 1));
            if (i + 1 >= argc) return Fail(std::string("option '-") + arg[k] + "' needs a value");
            return Apply(*spec, argv[++i]);
        }
        return true;
    }

    // Options and paths may come in any mix until "--", after which everything is a path. An error
    // returns before Decide, so a bad option is reported even when --help came earlier.
    void Run(int argc, char **argv) {
        bool optionsDone = false;
        for (int i = 1; i < argc; ++i) {
            std::string_view arg = argv[i];
            // The size test comes first: it makes a lone "-" and an empty argument paths, and
            // keeps arg[0] from being read in an empty one.
            if (optionsDone || arg.size() < 2 || arg[0] != '-') {
                options_.paths.emplace_back(arg);
            } else if (arg == "--") {
                optionsDone = true;
            } else if (arg.substr(0, 2) == "--") {
                if (!LongOption(arg, i, argc, argv)) return;
            } else if (!ShortOptions(arg, i, argc, argv)) {
                return;
            }
        }
        Decide();
    }

    // Which action the whole command line comes to, and the checks that
    // need all of it.
    void Decide() {
        // Help goes before version, and version before the list. These return ahead of the checks
        // below, so "fid -h" needs no path.
        if (wantsHelp_) { options_.action = Action::Help; return; }
        if (wantsVersion_) { options_.action = Action::Version; return; }
        if (wantsList_) {
            if (!options_.paths.empty() || !options_.filesFrom.empty()) {
                Fail("--list-formats takes no PATH or --files-from");
                return;
            }
            options_.action = Action::ListFormats;
            return;
        }
        if (options_.nulSeparated && options_.filesFrom.empty()) {
            Fail("-0 needs --files-from");
            return;
        }
        size_t dashPaths = 0;
        for (const std::string &path : options_.paths)
            if (path == "-") ++dashPaths;
        // Standard input can be used up only once, either as the list or as one file to identify.
        if (dashPaths > 0 && options_.filesFrom == "-") {
            Fail("'--files-from -' reads the list of paths from standard input, so the path '-' cannot "
                 "read a file from it too");
            return;
        }
        if (dashPaths > 1) {
            Fail("standard input can be read only once ('-' given more than once)");
            return;
        }
        if (options_.paths.empty() && options_.filesFrom.empty()) {
            Fail("no PATH given");
            return;
        }
        // Reached only when there is something to identify, with action still at its initial
        // Identify; the other actions leave jobs as given.
        if (options_.jobs == 0) options_.jobs = DefaultJobCount();
    }

private:
    Options &options_;
    bool wantsHelp_ = false;
    bool wantsVersion_ = false;
    bool wantsList_ = false;
};

}  // namespace

// Gives a number from 1 to kMaxJobs, whichever source it comes from.
unsigned DefaultJobCount() {
    // The affinity mask, not the machine's core count: under taskset or a
    // container's CPU set, only those cores are there to use.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return count > int(kMaxJobs) ? kMaxJobs : unsigned(count);
    }
    // Used when the mask cannot be had, for instance when the kernel's mask is larger than
    // cpu_set_t. hardware_concurrency may return 0 for unknown, which becomes 1.
    unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : (cores > kMaxJobs ? kMaxJobs : cores);
}

// The parser holds a reference to options and is gone by the end of its statement. Errors come
// back in action and usageError, not as exceptions of its own.
Options ParseOptions(int argc, char **argv) {
    Options options;
    Parser(options).Run(argc, argv);
    return options;
}

}  // namespace fid
