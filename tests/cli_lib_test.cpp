// The command line's parts in process (fid_cli): option parsing, the JSON,
// CSV and text records, the evidence and its warnings, escaping, and
// standard input. What only a whole process shows is in cli_test.cpp.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <regex>
#include <set>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/terminal.h"
#include "escape.h"
#include "explanation.h"
#include "format.h"
#include "format_name.h"
#include "identify.h"
#include "options.h"
#include "place_key.h"
#include "progress.h"
#include "ready_queue.h"
#include "standard_input.h"
#include "summary.h"
#include "usage.h"
#include "walk_step.h"

namespace {

namespace fs = std::filesystem;

// Builds what main would receive: "fid" as argv[0], then the arguments, then a null pointer that
// argc does not count. The strings are this function's own copy and end with it, so the Options
// returned must own whatever text they keep.
fid::Options Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "fid");
    std::vector<char *> argv;
    // The pointers go into the strings of args, so args must not grow or change from here on. That
    // is why the program name was inserted first.
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return fid::ParseOptions(int(args.size()), argv.data());
}

// ---------------------------------------------------------------------------
// Options

TEST(CliOptions, LongOptionsByUnambiguousPrefix) {
    // The prefixes are chosen with the neighbouring options in mind: "--fo" could still be
    // --follow or --format, and "--ex" could be --explain or --exclude, so the cases go one or
    // more letters further.
    struct Case {
        std::vector<std::string> args;
        bool explain, summary, follow, oneFileSystem, raw;
    } cases[] = {
        {{"--explain", "a"}, true, false, false, false, false},
        {{"--expl", "a"}, true, false, false, false, false},
        {{"--su", "a"}, false, true, false, false, false},
        {{"--fol", "a"}, false, false, true, false, false},
        {{"--one", "a"}, false, false, false, true, false},
        {{"-x", "a"}, false, false, false, true, false},
        {{"--ra", "a"}, false, false, false, false, true},
    };
    // Every flag is compared, the false ones too, so a prefix that switches on the wrong option
    // fails even if the right one is also set.
    for (const Case &c : cases) {
        fid::Options o = Parse(c.args);
        ASSERT_EQ(o.action, fid::Action::Identify) << c.args[0] << ": " << o.usageError;
        EXPECT_EQ(o.explain, c.explain) << c.args[0];
        EXPECT_EQ(o.summary, c.summary) << c.args[0];
        EXPECT_EQ(o.follow, c.follow) << c.args[0];
        EXPECT_EQ(o.oneFileSystem, c.oneFileSystem) << c.args[0];
        EXPECT_EQ(o.raw, c.raw) << c.args[0];
    }
    // A shortened name takes its value in both ways, after "=" and as the next argument.
    fid::Options valued = Parse({"--form=json", "--files", "list", "--exc", "*.o"});
    EXPECT_EQ(valued.format, fid::OutputFormat::Json);
    EXPECT_EQ(valued.filesFrom, "list");
    EXPECT_EQ(valued.excludes, std::vector<std::string>{"*.o"});
}

TEST(CliOptions, UsageErrorsSayWhatIsWrong) {
    // The text in says may be only part of the message, as "not '-1'" is, since it is searched for
    // and not compared whole.
    struct Case {
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {{"--f", "a"}, "option '--f' is ambiguous; possibilities: '--follow' '--files-from' '--format'"},
        {{"--nosuch", "a"}, "unknown option '--nosuch'"},
        {{"--expl=yes", "a"}, "option '--explain' takes no value"},
        {{"--form"}, "option '--format' needs a value"},
        {{"-j", "1025", "a"}, "--jobs needs a number from 0 (one per core) to 1024, not '1025'"},
        {{"-j", "-1", "a"}, "not '-1'"},
        {{"--list-formats", "a"}, "--list-formats takes no PATH or --files-from"},
        {{"--list-formats", "--files-from", "l"}, "--list-formats takes no PATH or --files-from"},
        {{"--files-from", "-", "-"}, "'--files-from -' reads the list of paths from standard input, so the path '-' cannot read a file from it too"},
        {{"-", "-"}, "standard input can be read only once"},
        {{"--exclude=", "a"}, "--exclude needs a pattern"},
    };
    // The job counts lie just outside the range of 0 to 1024. In "-j -1" the second word must be
    // taken as the value of -j and not as another option, or the message would name the wrong
    // thing. "--exclude=" does give a value, but an empty one, which is refused on its own
    // account.
    for (const Case &c : cases) {
        fid::Options o = Parse(c.args);
        EXPECT_EQ(o.action, fid::Action::UsageError) << c.args[0];
        EXPECT_NE(o.usageError.find(c.says), std::string::npos) << c.args[0] << ": " << o.usageError;
    }
}

TEST(CliOptions, JobsZeroMeansOnePerCore) {
    // Zero, written apart or joined to its letter, and no option at all must come to the same
    // number.
    EXPECT_EQ(Parse({"-j", "0", "a"}).jobs, fid::DefaultJobCount());
    EXPECT_EQ(Parse({"-j0", "a"}).jobs, fid::DefaultJobCount());
    EXPECT_EQ(Parse({"a"}).jobs, fid::DefaultJobCount());
    EXPECT_EQ(Parse({"--jobs=3", "a"}).jobs, 3u);
    EXPECT_EQ(Parse({"--list-formats"}).action, fid::Action::ListFormats);
    fid::Options excludes = Parse({"--exclude", "*.o", "--exclude=.git", "-r", "a"});
    // Patterns are kept in the order given. The parentheses around the vector are needed because
    // the preprocessor would take the comma inside the braces as a separator of macro arguments.
    EXPECT_EQ(excludes.excludes, (std::vector<std::string>{"*.o", ".git"}));
}

// --help and the man page name the same long options, and fid knows each.
TEST(CliOptions, HelpAndManPageAgreeWithTheParser) {
    char *text = nullptr;
    size_t size = 0;
    std::FILE *help = ::open_memstream(&text, &size);
    ASSERT_NE(help, nullptr);
    fid::PrintHelp(help);
    // A memory stream's buffer and size are sure to be up to date only after a flush or close, so
    // the text is read after this call. The buffer came from malloc and is freed once it has been
    // copied.
    std::fclose(help);
    const std::string helpText(text, size);
    std::free(text);
    std::ifstream manFile(std::string(FI_TEST_DATA_DIR) + "/../docs/fid.1");
    std::string man((std::istreambuf_iterator<char>(manFile)), {});
    ASSERT_FALSE(man.empty());
    // The man page writes a hyphen as "\-" and changes fonts with "\fB", "\fI" and "\fR". With
    // both removed, "\fB\-\-jobs\fR" reads "--jobs", the form the option pattern below looks for.
    man = std::regex_replace(man, std::regex(R"(\\-)"), "-");
    man = std::regex_replace(man, std::regex(R"(\\f[BIR])"), "");

    auto longOptions = [](const std::string &from) {
        std::set<std::string> names;
        // A name counts only at the start of the text or after white space, a bracket or a comma,
        // so two hyphens inside a word are not taken for an option. Group 2 is the name without
        // its hyphens and stops at "=": "--format=FORMAT" gives "format".
        std::regex option(R"((^|[\s(\[,])--([a-z][a-z0-9-]*))");
        for (std::sregex_iterator it(from.begin(), from.end(), option), end; it != end; ++it) names.insert((*it)[2]);
        return names;
    };
    // The man page's options are the tags of its .TP paragraphs.
    std::string manTags;
    // Only the line after each .TP is collected. An option that is merely mentioned in running
    // text does not count as described.
    std::regex tag(R"(\.TP\n([^\n]*)\n)");
    for (std::sregex_iterator it(man.begin(), man.end(), tag), end; it != end; ++it) manTags += (*it)[1].str() + "\n";
    std::set<std::string> inHelp = longOptions(helpText), inMan = longOptions(manTags);
    EXPECT_EQ(inHelp, inMan) << "--help and fid.1 describe the same long options";
    for (const std::string &name : inHelp) {
        // The extra words serve as the value of an option that needs one. Other usage errors are
        // accepted, since --list-formats, for example, takes no path; only "unknown option" would
        // show that the parser lacks the name.
        fid::Options o = Parse({"--" + name, "x", "y"});
        EXPECT_EQ(o.usageError.find("unknown option"), std::string::npos) << name;
    }
}

// The window's places compared by their keys come in the order the places
// themselves give, lexicographic: over places that end where others go on,
// deeper than the key holds, and with values at and about the edges of each
// lane, where a key must leave the decision to the places.
TEST(CliWalk, PlaceKeysOrderAsThePlacesDo) {
    const uint64_t edges[] = {0, 1, 2, 32765, 32766, 32767, 65532, 65533, 65534, 65535, 65536, 0xFFFFFFFDull, 0xFFFFFFFEull,
                              0xFFFFFFFFull, 0x100000000ull, UINT64_MAX - 1, UINT64_MAX};
    // The seed is fixed, so a failure comes back on the next run with the same library.
    std::mt19937_64 random(15);
    // One value in three is drawn from the edges and the others from 0 to 3. Values that small
    // make places agree in their first levels often, which is where the later levels have to
    // decide.
    auto value = [&] { return random() % 3 == 0 ? edges[random() % std::size(edges)] : random() % 4; };
    std::vector<std::vector<uint64_t>> places;
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint64_t> place(1 + random() % 10);
        for (uint64_t &level : place) level = value();
        places.push_back(place);
        // For a place of one level the prefix is the empty place, so that is compared too.
        if (random() % 4 == 0) places.push_back(std::vector<uint64_t>(place.begin(), place.end() - 1));  // a prefix
        // The variants are added right after the place they come from, so that the comparison with
        // the next index below meets related pairs, which random picks would seldom do.
        if (random() % 4 == 0) {  // the same but the last level, which ties every key lane before it
            place.back() = value();
            places.push_back(place);
        }
    }
    int wrong = 0;
    for (size_t i = 0; i < places.size(); ++i) {
        // Each place is compared with itself, where the answer must be false, with its neighbour,
        // and with one at random.
        for (size_t j : {i, (i + 1) % places.size(), size_t(random() % places.size())}) {
            const auto &a = places[i], &b = places[j];
            bool expected = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
            // A wrong answer adds one, so a broken key gives a single count at the end and not
            // thousands of failure messages.
            wrong += fid::PlaceBefore(fid::KeyOfPlace(a), a, fid::KeyOfPlace(b), b) != expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The window's two ready queues, runs and steps, as a walk fills them: a
// claim takes the earlier of their earliest pieces, a claimed step puts in
// the pieces it comes to (its place and one more level, one after another,
// each a run or a step), which in the other queue go in among the pieces
// already there. Each queue gives the earliest of what it holds, as a set
// ordering the same places does.
TEST(CliWalk, ReadyQueuesGiveTheEarliestPlaceFirst) {
    using Place = std::vector<uint64_t>;
    // Compared value by value: a big-endian build's library compares such
    // vectors with memcmp, which GCC 12 then warns of wrongly.
    struct Earlier {
        bool operator()(const Place &a, const Place &b) const {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                [](uint64_t x, uint64_t y) { return x < y; });
        }
    };
    // The queue is given the reversed order, as std::priority_queue would need it, so that its top
    // is the earliest place and not the latest.
    struct Later {
        bool operator()(const Place &a, const Place &b) const { return Earlier()(b, a); }
    };
    // One of the two queues with the set it is checked against. Both must receive and lose the
    // same places at the same time; putIn is only the batch under way, kept here so its memory is
    // used again.
    struct Kind {
        fid::ReadyQueue<Place, Later> queue;
        std::set<Place, Earlier> places;
        std::vector<Place> putIn;
    };
    Kind kinds[2];   // runs, steps
    std::mt19937 random(15);
    // Gives a step up to nine children, each put into one queue only, so no place occurs twice. A
    // batch may be empty for one queue or for both, and PutIn has to accept that.
    auto expand = [&](const Place &step) {
        for (Kind &kind : kinds) kind.putIn.clear();
        uint64_t count = random() % 10;
        // The index rises, so each batch reaches PutIn already in the order of its places.
        for (uint64_t i = 0; i < count; ++i) {
            Place place = step;
            place.push_back(i);
            // A step has at most seven levels, so a place with eight is a run and the tree cannot
            // grow deeper. Only steps have children.
            Kind &kind = kinds[step.size() < 7 && random() % 2 == 0 ? 1 : 0];
            kind.putIn.push_back(place);
            kind.places.insert(place);
        }
        for (Kind &kind : kinds) kind.queue.PutIn(kind.putIn);
    };
    // The roots themselves are never queued; the walk starts with the children of thirty steps.
    for (uint64_t root = 0; root < 30; ++root) expand({root});
    size_t claims = 0;
    // Ends when both sets are empty, or after 20,000 claims if the tree grows faster than it is
    // used up.
    for (; claims < 20000 && !(kinds[0].places.empty() && kinds[1].places.empty()); ++claims) {
        for (Kind &kind : kinds) {
            ASSERT_EQ(kind.queue.size(), kind.places.size());
            if (!kind.places.empty()) {
                ASSERT_EQ(kind.queue.top(), *kind.places.begin());
            }
        }
        // Takes a step if there are no runs left or if the earliest step comes before the earliest
        // run. The two cannot be equal, as a place is in one queue only.
        bool step = kinds[0].places.empty() ||
                    (!kinds[1].places.empty() && Earlier()(*kinds[1].places.begin(), *kinds[0].places.begin()));
        Kind &kind = kinds[step ? 1 : 0];
        // Copied before the pop, because expand still needs the place after the queue has let go
        // of it.
        Place claimed = kind.queue.top();
        kind.queue.pop();
        kind.places.erase(kind.places.begin());
        if (step) expand(claimed);
    }
    EXPECT_GT(claims, 1000u) << "the walk took too few steps to test anything";
}

// A walked path is its folder's path and the entry's name with one slash
// between, as the walk on one thread and find(1) write it.
TEST(CliWalk, JoinPathPutsOneSlashBetween) {
    // A slash is added unless the folder already ends in one. The empty folder does not, so it
    // gives "/b", while "dir//" keeps the two it has and gets no third.
    struct Case {
        const char *folder, *name, *path;
    } cases[] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"/", "etc", "/etc"}, {"", "b", "/b"},
        {"dir//", "x", "dir//x"}, {"a long folder path past the short string", "and a long name too", "a long folder path past the short string/and a long name too"},
    };
    for (const Case &c : cases) EXPECT_EQ(fid::JoinPath(c.folder, c.name), c.path) << c.folder << " + " << c.name;
}

// ---------------------------------------------------------------------------
// Escaping

TEST(CliEscape, ControlsAndBytesOutsideUtf8AreEscaped) {
    // Controls with a letter of their own use it; other bytes become a backslash and three octal
    // digits, so 0x1B is \033 and 0xFF is \377. C2 9B is valid UTF-8 but encodes a control, so
    // both its bytes are escaped. A backslash in the name is left alone. Some literals are split
    // because a hex escape takes in every hex digit that follows, and "\x9B2" would be read as one
    // number.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain/name.gif", "plain/name.gif"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},   // UTF-8 passes
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1B[31mred", "\\033[31mred"},
        {std::string("nul\0x", 5), "nul\\000x"},
        {"del\x7F", "del\\177"},
        {"bad\xFF\xFE", "bad\\377\\376"},
        {"overlong\xC0\xAF", "overlong\\300\\257"},
        {"c1\xC2\x9B" "2J", "c1\\302\\2332J"},                        // CSI as a C1 control
        {"\a\b\f\v", "\\a\\b\\f\\v"},
        {"back\\slash", "back\\slash"},
        {"run\x1Bmid\xC3\xA9" "end\x7F" "\xC3\xA9", "run\\033mid\xC3\xA9" "end\\177\xC3\xA9"},   // runs of plain bytes between
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fid::EscapeControls(c.in), c.out) << c.out;
        // Appended to a record under way, the same bytes follow what is there.
        std::string record = "line: ";
        fid::AppendEscaped(record, c.in);
        EXPECT_EQ(record, "line: " + c.out);
    }
    // With raw true the path goes out byte for byte, and with false it is escaped. The appending
    // and the returning form must agree in both.
    std::string raw = "x ";
    fid::AppendShownPath(raw, "a\nb", true);
    EXPECT_EQ(raw, "x a\nb");
    std::string escaped = "x ";
    fid::AppendShownPath(escaped, "a\nb", false);
    EXPECT_EQ(escaped, "x a\\nb");
    EXPECT_EQ(fid::ShownPath("a\nb", true), "a\nb");
    EXPECT_EQ(fid::ShownPath("a\nb", false), "a\\nb");
}

// ---------------------------------------------------------------------------
// Evidence and warnings

TEST(CliEvidence, BasisFollowsWhatDecided) {
    // For an answer decided by an entry, the kinds of test the entry makes choose the basis: it is
    // Extension only if the extension is all that was tested, and a byte test beside it makes it
    // Signature. The other rows follow decidedBy alone.
    struct Case {
        uint16_t decidedBy;
        uint32_t tests;
        fid::Basis basis;
        const char *word;
    } cases[] = {
        {FI_DECIDED_ENTRY, FI_ENTRY_TESTS_BYTES, fid::Basis::Signature, "signature"},
        {FI_DECIDED_ENTRY, FI_ENTRY_TESTS_CLASSID, fid::Basis::Signature, "signature"},
        {FI_DECIDED_ENTRY, FI_ENTRY_TESTS_EXTENSION, fid::Basis::Extension, "extension"},
        {FI_DECIDED_ENTRY, FI_ENTRY_TESTS_EXTENSION | FI_ENTRY_TESTS_BYTES, fid::Basis::Signature, "signature"},
        {FI_DECIDED_CHECKER, FI_ENTRY_TESTS_CHECKER, fid::Basis::Checker, "checker"},
        {FI_DECIDED_TEXT, 0, fid::Basis::Text, "text"},
        {FI_DECIDED_RULE, 0, fid::Basis::Rule, "rule"},
        {FI_DECIDED_NOTHING, 0, fid::Basis::Nothing, "nothing"},
        {FI_DECIDED_FAILED, 0, fid::Basis::Failed, "failed"},
    };
    for (const Case &c : cases) {
        // All other fields stay empty, which shows that the basis needs nothing from the
        // explanation but decidedBy.
        FIExplanation why{};
        why.decidedBy = c.decidedBy;
        fid::Basis basis = fid::BasisOf(why, c.tests);
        EXPECT_EQ(basis, c.basis) << c.word;
        EXPECT_STREQ(fid::BasisWord(basis), c.word);
    }
}

TEST(CliEvidence, ExtensionOfTheLastPartOfThePath) {
    // Only the part after the last slash counts, so the dot in "dir.d/noext" gives nothing. A
    // leading dot marks a hidden file and does not start an extension, and a final dot has nothing
    // behind it. The letters' case is kept, so whoever compares extensions has to allow for "GIF".
    struct Case {
        const char *path, *extension;
    } cases[] = {
        {"a.gif", "gif"}, {"dir.d/a.GIF", "GIF"}, {"dir.d/noext", ""}, {".profile", ""},
        {"x/.hidden", ""}, {"name.", ""}, {"a.tar.gz", "gz"}, {"-", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(fid::ExtensionOf(c.path), c.extension) << c.path;
}

// The evidence is worked out only for the outputs that show it.
TEST(CliEvidence, ShownByTheStructuredFormatsExplainAndTheReport) {
    // The second row sets several options that change the text output, yet none of them shows
    // evidence. Structured formats and the report show it without --explain.
    struct Case {
        std::vector<std::string> args;
        bool shown;
    } cases[] = {
        {{"a"}, false},
        {{"-b", "--mime", "--summary", "a"}, false},
        {{"--explain", "a"}, true},
        {{"--format=json", "a"}, true},
        {{"--format=csv", "a"}, true},
        {{"--format=text", "a"}, false},
        {{"--report", "r.html", "a"}, true},
    };
    for (const Case &c : cases) EXPECT_EQ(fid::EvidenceShown(Parse(c.args)), c.shown) << c.args[0];
}

// Left out, the evidence is as an unidentified outcome has it; the answer
// is the same.
TEST(CliEvidence, LeftOutWhereNotShown) {
    const std::string gif = "GIF89a" + std::string(64, '\0');
    fid::Input with;
    with.kind = fid::Input::Kind::Memory;
    with.path = "-";
    with.bytes.assign(gif.begin(), gif.end());
    // Copied before either is identified, because Identify may change the input it is given: the
    // spool test below finds its descriptor closed afterwards.
    fid::Input without = with;
    fid::Outcome full = fid::Identify(with, true);
    fid::Outcome plain = fid::Identify(without, false);
    ASSERT_TRUE(full.identified);
    EXPECT_EQ(plain.id, full.id);
    EXPECT_EQ(plain.name, full.name);
    EXPECT_NE(full.basis, fid::Basis::Failed);
    EXPECT_NE(full.entry, 0);
    // Failed, entry 0 and no evidence text are what an Outcome holds before anything is filled in,
    // so Failed does not mean here that the identification failed. Code that reads the basis must
    // know whether evidence was asked for.
    EXPECT_EQ(plain.basis, fid::Basis::Failed);
    EXPECT_EQ(plain.entry, 0);
    EXPECT_TRUE(plain.evidence.empty());
}

// The kept names are the library's, every ID alike, asked for from many
// threads at once; an ID without a name has "".
TEST(CliEvidence, FormatNamesAreTheLibrarysKeptOnce) {
    constexpr unsigned kThreads = 8;
    // Besides known formats, the list takes the smallest and largest 16-bit values and both sides
    // of FI_LAST_EXTENDED_ID, where a lookup by index could go wrong.
    const uint16_t ids[] = {0, 999, 1503, 1512, FI_UNIDENTIFIED, FI_TEXT, 5015, 5016, 6000, FI_LAST_EXTENDED_ID,
                            FI_LAST_EXTENDED_ID + 1, 9999, 65535};
    std::vector<std::thread> threads;
    // Eight threads ask for the same IDs in the same order, so that their first requests for a
    // name are likely to meet.
    for (unsigned t = 0; t < kThreads; ++t)
        threads.emplace_back([&ids] {
            for (uint16_t id : ids) fid::FormatName(id);
        });
    for (std::thread &t : threads) t.join();
    for (uint16_t id : ids) {
        char name[256] = "";
        FIGetIDString(id, name, sizeof name);
        EXPECT_EQ(fid::FormatName(id), name) << id;
        // Equal pointers show that both calls return the same stored text. Equal words alone would
        // also pass if the name were made anew each time.
        EXPECT_EQ(fid::FormatName(id).data(), fid::FormatName(id).data()) << id << " is asked for once";
    }
    EXPECT_FALSE(fid::FormatName(1503).empty());
    EXPECT_TRUE(fid::FormatName(9999).empty());
}

// The usual extensions come from the registry (FIGetFormatInfo): GIF's are
// "gif", plain text and 1999 never warn, a format the registry lists none
// for never warns, and an answer by extension alone says so.
TEST(CliEvidence, WarningsFromTheUsualExtensions) {
    FIFormatInfo gif{};
    ASSERT_NE(FIGetFormatInfo(1503, &gif), 0);
    ASSERT_STREQ(gif.extensions, "gif") << "the cases below take GIF's usual extension to be gif";
    // Finds the first registered ID from 1000 to 1999 whose extension list is empty, so the case
    // below does not depend on a particular format staying without one.
    uint16_t noneListed = 0;
    for (uint16_t id = 1000; id < 2000 && noneListed == 0; ++id) {
        FIFormatInfo info{};
        if (FIGetFormatInfo(id, &info) != 0 && info.extensions != nullptr && info.extensions[0] == '\0') noneListed = id;
    }
    // The rows with GIF show that case does not matter ("A.GIF") and that a path without an
    // extension cannot mismatch. For an answer by extension the warning is about the evidence: a
    // name that agrees proves little when nothing else was tested.
    struct Case {
        fid::Basis basis;
        uint16_t id;
        const char *path;
        const char *warning;   // null: none
    } cases[] = {
        {fid::Basis::Signature, 1503, "a.gif", nullptr},
        {fid::Basis::Signature, 1503, "dir/A.GIF", nullptr},
        {fid::Basis::Signature, 1503, "report.doc", fid::kWarningExtensionMismatch},
        {fid::Basis::Signature, 1503, "noextension", nullptr},
        {fid::Basis::Signature, 1503, "-", nullptr},
        {fid::Basis::Text, FI_TEXT, "notes.doc", nullptr},
        {fid::Basis::Nothing, FI_UNIDENTIFIED, "x.gif", nullptr},
        {fid::Basis::Signature, noneListed, "x.whatever", nullptr},
        {fid::Basis::Extension, 1512, "x.tga", fid::kWarningExtensionAlone},
        {fid::Basis::Failed, 0, "x.gif", nullptr},
    };
    for (const Case &c : cases) {
        const char *warning = fid::WarningFor(c.basis, c.id, c.path);
        // The same pointer, not only the same words: the report tells the
        // warnings apart by pointer.
        EXPECT_EQ(static_cast<const void *>(warning), static_cast<const void *>(c.warning)) << c.path << " " << c.id;
    }
}

// ---------------------------------------------------------------------------
// The records

fid::Outcome Identified(const std::string &path, uint16_t id, const char *name, const char *media) {
    fid::Outcome o;
    o.path = path;
    o.identified = true;
    o.id = id;
    o.name = name;
    o.mediaType = media;
    o.why.decidedBy = FI_DECIDED_ENTRY;
    o.why.entry = 133;
    o.why.entriesRun = 133;
    o.basis = fid::Basis::Signature;
    o.entry = 133;
    o.evidence = "bytes 'GIF8' '7'|'9' at offset 0";
    return o;
}

// Sets only the path and the error. That the record then says "failed" comes from the defaults of
// Outcome, which the expected JSON and CSV below rely on.
fid::Outcome FailedOutcome(const std::string &path, const char *error) {
    fid::Outcome o;
    o.path = path;
    o.error = error;
    return o;
}

// Writes the header once and then the records in order, into one string. Only CSV puts something
// in the header; the expected JSON and text begin with the first record.
std::string Records(const fid::Options &options, const std::vector<fid::Outcome> &outcomes) {
    std::unique_ptr<fid::RecordFormat> format = fid::MakeFormat(options);
    std::string out;
    format->Header(out);
    for (const fid::Outcome &o : outcomes) format->Record(o, out);
    return out;
}

fid::Options WithFormat(fid::OutputFormat format, bool explain = false) {
    fid::Options options;
    options.format = format;
    options.explain = explain;
    return options;
}

TEST(CliRecords, JsonCarriesTheEvidenceAlways) {
    fid::Outcome mismatch = Identified("report.doc", 1503, "GIF image", "image/gif");
    mismatch.warning = fid::kWarningExtensionMismatch;
    fid::Outcome checker = Identified("p.html", 1101, "HTML document", "text/html");
    checker.basis = fid::Basis::Checker;
    checker.checkerName = "FICheckHtml";
    checker.why.checker = 1101;
    // The path "bad\xFF" is not valid UTF-8, so "path" shows U+FFFD for the bad byte and
    // "path_hex" keeps the true bytes, 62 61 64 ff. A failed record has an error in place of ID,
    // name and media type. Fields of the evidence are present in every record, as null when there
    // is nothing to say, so that readers find the same keys.
    std::string out = Records(WithFormat(fid::OutputFormat::Json),
                              {mismatch, checker, FailedOutcome("bad\xFF", "No such file or directory")});
    EXPECT_EQ(out,
              "{\"path\":\"report.doc\",\"id\":1503,\"name\":\"GIF image\",\"media_type\":\"image/gif\","
              "\"basis\":\"signature\",\"entry\":133,\"checker\":null,\"rule\":null,\"warning\":\"extension mismatch\"}\n"
              "{\"path\":\"p.html\",\"id\":1101,\"name\":\"HTML document\",\"media_type\":\"text/html\","
              "\"basis\":\"checker\",\"entry\":133,\"checker\":\"FICheckHtml\",\"rule\":null,\"warning\":null}\n"
              "{\"path\":\"bad\xEF\xBF\xBD\",\"path_hex\":\"626164ff\",\"error\":\"No such file or directory\","
              "\"basis\":\"failed\",\"entry\":null,\"checker\":null,\"rule\":null,\"warning\":null}\n");
    // With --explain an object is added at the end of the record, and the fields before it stay as
    // they were. Its "entries_tried" is why.entriesRun, 133 here.
    std::string explained = Records(WithFormat(fid::OutputFormat::Json, true), {mismatch});
    EXPECT_NE(explained.find(",\"explain\":{\"words\":\"bytes 'GIF8' '7'|'9' at offset 0 (entry 133); warning: "
                             "extension mismatch\",\"entries_tried\":133}}\n"),
              std::string::npos)
        << explained;
}

TEST(CliRecords, CsvCarriesTheEvidenceAlways) {
    fid::Outcome gif = Identified("a,b.gif", 1503, "GIF image", "image/gif");
    // Lines end in CR LF, and only the field that contains a comma is quoted. A failed row keeps
    // its empty fields, so each line has the ten columns of the header.
    std::string out = Records(WithFormat(fid::OutputFormat::Csv), {gif, FailedOutcome("gone", "No such file")});
    EXPECT_EQ(out,
              "path,id,name,media_type,error,basis,entry,checker,rule,warning\r\n"
              "\"a,b.gif\",1503,GIF image,image/gif,,signature,133,,,\r\n"
              "gone,,,,No such file,failed,,,,\r\n");
    // The explanation is an eleventh column. For a failed file it is empty, but its comma is still
    // written.
    std::string explained = Records(WithFormat(fid::OutputFormat::Csv, true), {gif, FailedOutcome("gone", "x")});
    EXPECT_EQ(explained,
              "path,id,name,media_type,error,basis,entry,checker,rule,warning,explain\r\n"
              "\"a,b.gif\",1503,GIF image,image/gif,,signature,133,,,,bytes 'GIF8' '7'|'9' at offset 0 (entry 133)\r\n"
              "gone,,,,x,failed,,,,,\r\n");
}

TEST(CliRecords, TextExplainsInWordsAndEscapesPaths) {
    fid::Outcome tga = Identified("x\x1B.tga", 1512, "Targa image", "image/x-tga");
    // An answer by extension adds the word "alone" to the evidence, and the warning follows the
    // entry number inside the same brackets.
    tga.basis = fid::Basis::Extension;
    tga.entry = 158;
    tga.evidence = "file-name extension .TGA";
    tga.warning = fid::kWarningExtensionAlone;
    fid::Options options = WithFormat(fid::OutputFormat::Text, true);
    EXPECT_EQ(Records(options, {tga}),
              "x\\033.tga: Targa image (1512) [file-name extension .TGA alone (entry 158); warning: extension alone]\n");
    // The raw output carries the escape byte itself, where the line above shows it as \033.
    // Without --explain the brackets are gone, though the outcome still holds its evidence and
    // warning.
    options.raw = true;
    options.explain = false;
    EXPECT_EQ(Records(options, {tga}), "x\x1B.tga: Targa image (1512)\n");

    fid::Outcome text;
    text.identified = true;
    text.id = FI_TEXT;
    text.basis = fid::Basis::Text;
    // The number in the phrase is the smaller of the file's size and 4,096: 100,000 bytes give
    // 4096 and 12 bytes give 12.
    text.size = 100000;
    EXPECT_EQ(fid::ExplainPhrase(text), "text heuristic: 4096 bytes, none outside text");
    text.size = 12;
    EXPECT_EQ(fid::ExplainPhrase(text), "text heuristic: 12 bytes, none outside text");
    // The basis is still Text, because the text check made this decision too; only the ID tells
    // whether it said yes or no.
    text.id = FI_UNIDENTIFIED;
    EXPECT_EQ(fid::ExplainPhrase(text), "text heuristic: 12 bytes, not text");
    fid::Outcome nothing;
    nothing.basis = fid::Basis::Nothing;
    nothing.why.entriesRun = 328;
    EXPECT_EQ(fid::ExplainPhrase(nothing), "nothing matched (328 entries tried); text fallback off");
}

// ---------------------------------------------------------------------------
// --summary

fid::Outcome Answer(uint16_t id, const char *name, uint16_t charset = FI_CHARSET_NONE) {
    // Holds just what the summary looks at: the ID, the name and the charset.
    fid::Outcome o;
    o.identified = true;
    o.id = id;
    o.name = name;
    o.why.charset = charset;
    return o;
}

// The text must end in a line end and must not be empty, or size() - 1 would wrap round. For
// "a\nbc\n" end is 4, the line end before it is at 1, and the result is the two characters from 2
// on, "bc". If there is no earlier line end, the line starts at 0.
std::string LastLine(const std::string &text) {
    size_t end = text.size() - 1;
    size_t start = text.rfind('\n', end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

TEST(CliSummary, CountsEachKindOfAnswerWithGroupedNumbers) {
    // Text with and without a charset falls under the same heading: the fourth row has one of each
    // and expects "2 text" among its 6 files. A file is counted in one group only, so the four
    // numbers add up to the total, as in 96,000 + 36,040 + 4,192 = 136,232.
    struct Case {
        uint64_t gif, unidentified, text, utf8, failed;
        const char *last;
    } cases[] = {
        {0, 0, 0, 0, 0, "0 files: 0 named, 0 unidentified, 0 text, 0 failed"},
        {1, 0, 0, 0, 0, "1 file: 1 named, 0 unidentified, 0 text, 0 failed"},
        {0, 0, 0, 0, 1, "1 file: 0 named, 0 unidentified, 0 text, 1 failed"},
        {2, 1, 1, 1, 1, "6 files: 2 named, 1 unidentified, 2 text, 1 failed"},
        {96000, 36040, 4192, 0, 0, "136,232 files: 96,000 named, 36,040 unidentified, 4,192 text, 0 failed"},
    };
    for (const Case &c : cases) {
        fid::Summary summary;
        for (uint64_t i = 0; i < c.gif; ++i) summary.Add(Answer(1503, "GIF image"));
        for (uint64_t i = 0; i < c.unidentified; ++i) summary.Add(Answer(FI_UNIDENTIFIED, "Unidentified"));
        for (uint64_t i = 0; i < c.text; ++i) summary.Add(Answer(FI_TEXT, "Plain text"));
        for (uint64_t i = 0; i < c.utf8; ++i) summary.Add(Answer(FI_TEXT, "Plain text", FI_CHARSET_UTF8));
        for (uint64_t i = 0; i < c.failed; ++i) summary.Add(FailedOutcome("x", "gone"));
        EXPECT_EQ(LastLine(summary.Text()), c.last);
    }
    EXPECT_EQ(fid::GroupedCount(999), "999");
    EXPECT_EQ(fid::GroupedCount(1000), "1,000");
    EXPECT_EQ(fid::GroupedCount(1234567), "1,234,567");
}

// A row whose share rounds to 0.0% has no bar; any other row has one.
TEST(CliSummary, NoBarForARowOfNoShare) {
    fid::Summary summary;
    // One PNG among 5,001 files is 0.02%, which is shown as 0.0% and gets blanks where the bar
    // would be. The GIF row has 99.98%, shown as 100.0% with a full bar.
    for (int i = 0; i < 5000; ++i) summary.Add(Answer(1503, "GIF image"));
    summary.Add(Answer(1574, "PNG image"));
    std::string text = summary.Text();
    EXPECT_NE(text.find("100.0% ######################################## GIF image (1503)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   0.0%                                          PNG image (1574)\n"), std::string::npos) << text;
    // With the 100 added next, 101 of 5,102 files are PDFs, or 1.98%, which is shown as 2.0% with
    // a bar of one mark.
    summary.Add(Answer(1557, "PDF document"));
    for (int i = 0; i < 100; ++i) summary.Add(Answer(1557, "PDF document"));
    EXPECT_NE(summary.Text().find("   2.0% # "), std::string::npos) << summary.Text();
}

// ---------------------------------------------------------------------------
// The progress line

TEST(CliProgress, LineSaysDoneRateTotalAndTimeLeft) {
    // The rate is done divided by seconds, and the time left is what remains divided by the rate:
    // (4,000 - 1,000) / 500 gives 6 s. Sixty seconds are still given in seconds, while 1,000 s
    // become 17 min. A total of 0 means it is not known yet, and zero seconds must give a rate of
    // 0 and not a division by zero.
    struct Case {
        uint64_t done, total;
        double seconds;
        const char *line;
    } cases[] = {
        {0, 0, 0.0, "fid: 0 done, 0 files/s"},
        {1500, 0, 1.0, "fid: 1,500 done, 1,500 files/s"},
        {1000, 4000, 2.0, "fid: 1,000 of 4,000 done, 500 files/s, 6 s left"},
        {1000, 61000, 1.0, "fid: 1,000 of 61,000 done, 1,000 files/s, 60 s left"},
        {1000, 1001000, 1.0, "fid: 1,000 of 1,001,000 done, 1,000 files/s, 17 min left"},
        {5, 3, 1.0, "fid: 5 done, 5 files/s"},   // a total that fell behind is not shown
    };
    for (const Case &c : cases) EXPECT_EQ(fid::Progress::Line(c.done, c.total, c.seconds), c.line);
}

// With no quiet period the line shows at once, with the total once it is
// set, and is cleared at Stop; disabled (-q), or not on a terminal, nothing
// is written at all.
TEST(CliProgress, DrawnOnATerminalAndClearedAtTheEnd) {
    // A pseudo-terminal stands in for the screen: the progress line is drawn on the slave side,
    // and the test reads on the master side what a terminal would have received.
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    fid::ProgressSettings settings;
    settings.quietPeriod = std::chrono::milliseconds(0);
    settings.redrawInterval = std::chrono::milliseconds(5);
    settings.fd = slave;
    {
        fid::Progress progress(true, settings);
        ASSERT_TRUE(progress.Active());
        // Counted before Start, so that the first line drawn already says 3 of 10 and the test
        // need not wait for a particular redraw.
        for (int i = 0; i < 3; ++i) progress.CountDone();
        progress.SetTotal(10);
        progress.Start();
        std::string shown = fitest::ReadTerminalUntil(master, "fid: 3 of 10 done, ");
        // Each drawing first returns to the start of the line and erases it, so a shorter line
        // leaves nothing of a longer one behind.
        EXPECT_NE(shown.find("\r\033[Kfid: 3 of 10 done, "), std::string::npos) << shown;
        bool aboveRan = false;
        // The flag is checked right after the call, so Above must have run the function by the
        // time it returns.
        progress.Above([&] { aboveRan = true; });
        EXPECT_TRUE(aboveRan);
        progress.Stop();
        // What was read before is put in front, because nothing more may have arrived since and
        // the check needs the end of all the output together.
        std::string rest = shown + fitest::ReadTerminalUntil(master, "");
        EXPECT_TRUE(rest.ends_with("\r\033[K")) << "the line is cleared at the end";
    }
    {
        fid::Progress quiet(false, settings);
        EXPECT_FALSE(quiet.Active());
        quiet.CountDone();
        quiet.Start();
        quiet.Stop();
        EXPECT_EQ(fitest::ReadTerminalUntil(master, ""), "") << "-q draws nothing";
    }
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The write end of a pipe is a valid descriptor but no terminal, so Progress stays inactive
    // although it was asked for.
    settings.fd = fds[1];
    EXPECT_FALSE(fid::Progress(true, settings).Active()) << "only a terminal gets the line";
    ::close(fds[0]);
    ::close(fds[1]);
    ::close(master);
    ::close(slave);
}

// ---------------------------------------------------------------------------
// Standard input

class Scratch {
public:
    Scratch() {
        // mkdtemp writes the final name over the six X characters, so it needs a buffer it can
        // change and not a constant string.
        std::string templ = (fs::temp_directory_path() / "fid_cli_lib.XXXXXX").string();
        path_ = ::mkdtemp(templ.data());
    }
    ~Scratch() { fs::remove_all(path_); }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

std::string ReadWhole(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Piped input over the memory limit goes to an unlinked spool file that the
// input names and keeps open; at or under the limit it stays in memory.
TEST(CliStandardInput, PipeSpooledPastTheMemoryLimit) {
    constexpr size_t kLimit = 1000;
    Scratch scratch;
    // The length is given because the literal contains zero bytes, at the first of which a plain
    // conversion would stop.
    const std::string gif = std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13);
    // The sizes are the largest that stays in memory, 1,000, the smallest that is spooled, 1,001,
    // and one of 5,017 that is several times the limit.
    for (size_t size : {kLimit, kLimit + 1, 5 * kLimit + 17}) {
        std::string bytes = gif + std::string(size - gif.size(), 'z');
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // Writes from a second thread, because a write to a full pipe waits until someone reads.
        // The thread closes the write end when it is done; without that the reader would never see
        // the end of the input.
        std::thread writer([&] {
            size_t done = 0;
            while (done < bytes.size()) {
                // A write may take only part of what it is offered, so the loop goes on from where
                // the last one stopped.
                ssize_t n = ::write(fds[1], bytes.data() + done, bytes.size() - done);
                if (n <= 0) break;
                done += size_t(n);
            }
            ::close(fds[1]);
        });
        fid::Input input = fid::ReadStandardInput(fds[0], kLimit, scratch.path().c_str());
        writer.join();
        ::close(fds[0]);
        EXPECT_EQ(input.path, "-");
        if (size <= kLimit) {
            ASSERT_EQ(input.kind, fid::Input::Kind::Memory) << size;
            EXPECT_EQ(input.bytes.size(), size);
            continue;
        }
        ASSERT_EQ(input.kind, fid::Input::Kind::Path) << size << ": " << input.error;
        ASSERT_NE(input.descriptor, nullptr);
        // Has to be read before Identify below, which closes the descriptor. The file has no name
        // any more, so its content is gone with the last descriptor.
        EXPECT_EQ(ReadWhole(input.openPath), bytes) << "the spool holds every byte, in order";
        // The folder is already empty while the input is still in use, so nothing is left behind
        // even if the process ends early.
        EXPECT_TRUE(fs::is_empty(scratch.path())) << "the spool file has no name";
        fid::Outcome outcome = fid::Identify(input);
        EXPECT_TRUE(outcome.identified) << outcome.error;
        EXPECT_EQ(outcome.id, 1503);
        EXPECT_EQ(outcome.path, "-");
        EXPECT_EQ(input.descriptor, nullptr) << "closed once identified";
    }
}

TEST(CliStandardInput, RegularFileIsUsedWhereItIs) {
    Scratch scratch;
    const std::string path = scratch.path() / "big";
    {
        std::ofstream out(path, std::ios::binary);
        // At over 5,000 bytes the file is far above the limit of 100 given below, so only its
        // being a regular file keeps it from being spooled.
        out << std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13) << std::string(5000, 'z');
    }
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    fid::Input input = fid::ReadStandardInput(fd, 100, scratch.path().c_str());
    EXPECT_EQ(input.kind, fid::Input::Kind::Path);
    // The path leads back to the descriptor itself, so the caller must keep that open until the
    // input has been identified. This test closes it at the very end.
    EXPECT_EQ(input.openPath, "/dev/fd/" + std::to_string(fd));
    EXPECT_EQ(input.descriptor, nullptr) << "the caller's descriptor, not ours to close";
    EXPECT_TRUE(input.bytes.empty()) << "no copy";
    fid::Outcome outcome = fid::Identify(input);
    EXPECT_EQ(outcome.id, 1503);
    ::close(fd);
}

// ---------------------------------------------------------------------------
// Reading a folder

// Every entry but . and .., in byte order of the names, with the type the
// folder gives, from a folder that takes many reads to list; a folder that
// cannot be read says why in errno.
TEST(CliWalk, ReadFolderListsEveryEntryInByteOrder) {
    Scratch scratch;
    constexpr int kFiles = 3000;   // of names long enough to take several reads
    // std::string compares its characters as unsigned bytes, so this set already holds the names
    // in the order ReadFolder has to return.
    std::set<std::string> expected;
    for (int i = 0; i < kFiles; ++i) {
        // Reversed digits, so that creation order is not name order; a byte
        // past 0x7f and a capital letter, which byte order puts apart.
        std::string digits = std::to_string(i);
        // Number 10 gives "01" and so sorts before number 1, which was created earlier. Reversing
        // keeps the names distinct, and the 60 letters at the end make 3,000 entries come to well
        // over 180,000 bytes of names.
        std::string name = std::string(digits.rbegin(), digits.rend()) + (i % 3 == 0 ? "\xc3\xa9" : "B") +
                           std::string(60, 'n');
        // The stream is a temporary that closes at the end of the statement, so the files are not
        // all held open at once.
        std::ofstream(scratch.path() / name) << "x";
        expected.insert(name);
    }
    fs::create_directory(scratch.path() / "sub");
    expected.insert("sub");

    fid::FolderToRead folder{scratch.path().string(), 0, 0, {}};
    fid::FolderEntries entries;
    bool sizesAsRead = false;
    ASSERT_TRUE(fid::ReadFolder(folder, entries, &sizesAsRead)) << std::strerror(errno);
    // Checked with an assertion because the loop below uses the position in the set as an index
    // into the entries.
    ASSERT_EQ(entries.Count(), expected.size());
    size_t i = 0;
    for (const std::string &name : expected) {
        EXPECT_EQ(entries.Name(i), name) << i;
        EXPECT_STREQ(entries.NameAsC(i), name.c_str()) << i;
        EXPECT_EQ(entries.Type(i), name == "sub" ? DT_DIR : DT_REG) << name;
        ++i;
    }

    struct Unreadable {
        // The second path is the first of the files made above: it exists but is no folder, and so
        // fails for another reason than the missing one.
        fs::path path;
        int error;
    } unreadable[] = {{scratch.path() / "missing", ENOENT}, {scratch.path() / *expected.begin(), ENOTDIR}};
    for (const Unreadable &u : unreadable) {
        fid::FolderToRead missing{u.path.string(), 0, 0, {}};
        fid::FolderEntries none;
        // Cleared first, so that the value compared below can only have been set since and not by
        // an earlier call.
        errno = 0;
        EXPECT_FALSE(fid::ReadFolder(missing, none, &sizesAsRead)) << u.path;
        EXPECT_EQ(errno, u.error) << u.path;
        // A failed read must also leave the list empty, so that a caller cannot take part of a
        // folder for the whole.
        EXPECT_EQ(none.Count(), 0u) << u.path;
    }
}

}  // namespace
