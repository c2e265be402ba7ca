// fid run as a process over temporary trees: output formats parsed back by
// real parsers (Python's json and csv modules), ordering under -j, exit
// statuses, FIFOs and unreadable files, standard input, --files-from.
//
// Only what the signature table decides by bytes alone is relied on (GIF,
// PNG, PDF), plus 1999 and 4022; display names and media types other than
// text/plain are left to whatever the host's tables say.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/terminal.h"
#include "fi/fi_host.h"

namespace {

namespace fs = std::filesystem;

constexpr const char *kFid = FI_FID_PATH;
constexpr int kExitOk = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;
constexpr uid_t kNobody = 65534;
// A guard against a hang (a FIFO opened for reading would wait forever);
// not a timing assertion.
constexpr auto kHangGuard = std::chrono::seconds(60);

const std::string kGif = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16);
const std::string kPdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n";
const std::string kText = "The quick brown fox jumps over the lazy dog.\nA second line of plain text.\n";
const std::string kNothing = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

struct RunOptions {
    std::string stdinFile;     // empty: /dev/null
    bool asNobody = false;     // drop root so that permissions bite
};

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A scratch folder, readable by everyone (some runs drop to nobody), removed at the end.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/fid_cli_test.XXXXXX";
        const char *made = ::mkdtemp(pattern);
        if (made == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = made;
        fs::permissions(path_, fs::perms(0755));
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const fs::path &path() const { return path_; }
    std::string operator/(const std::string &relative) const { return (path_ / relative).string(); }

private:
    fs::path path_;
};

void DropRoot() {
    if (::geteuid() != 0) return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(127);
}

// Runs program with args; stdout and stderr go to files, read back after.
Result RunProgram(const std::string &program, const std::vector<std::string> &args, const RunOptions &options = {}) {
    TempDir io;
    std::string outPath = io / "out", errPath = io / "err";
    pid_t pid = ::fork();
    if (pid == 0) {
        int in = ::open(options.stdinFile.empty() ? "/dev/null" : options.stdinFile.c_str(), O_RDONLY);
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) ::_exit(127);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        if (options.asNobody) DropRoot();
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(program.c_str(), argv.data());
        ::_exit(127);
    }
    Result run;
    if (pid < 0) return run;
    auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wstatus, 0);
            ADD_FAILURE() << program << " did not finish";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    return run;
}

Result Fid(const std::vector<std::string> &args, const RunOptions &options = {}) {
    return RunProgram(kFid, args, options);
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string FromHex(const std::string &hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// A parsed record: field name to value (bytes).
using Record = std::map<std::string, std::string>;

// Python turns each JSON line or CSV row into "key=hex key=hex ..." so that
// any bytes come back exactly. JSON keys are flattened ("explain.entry").
constexpr const char *kJsonToFields = R"PY(
import json, sys
def flat(prefix, value, out):
    if isinstance(value, dict):
        for k, v in value.items():
            flat(prefix + k + '.', v, out)
    else:
        out.append((prefix[:-1], str(value)))
for line in open(sys.argv[1], 'rb').read().decode('utf-8').split('\n'):
    if not line:
        continue
    fields = []
    flat('', json.loads(line), fields)
    print(' '.join(k + '=' + v.encode('utf-8').hex() for k, v in fields))
)PY";

constexpr const char *kCsvToFields = R"PY(
import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8', errors='surrogateescape') as f:
    rows = list(csv.reader(f, strict=True))
header = rows[0]
print('header=' + ','.join(header).encode('utf-8').hex())
for row in rows[1:]:
    assert len(row) == len(header), row
    print(' '.join(k + '=' + v.encode('utf-8', 'surrogateescape').hex() for k, v in zip(header, row)))
)PY";

std::vector<Record> ParseWithPython(const char *script, const std::string &text) {
    TempDir dir;
    WriteFile(dir / "script.py", script);
    WriteFile(dir / "input", text);
    Result run = RunProgram("python3", {dir / "script.py", dir / "input"});
    EXPECT_EQ(run.status, 0) << "the parser refused fid's output:\n" << run.err << "\n" << text;
    std::vector<Record> records;
    for (const std::string &line : Lines(run.out)) {
        Record record;
        std::istringstream fields(line);
        std::string field;
        while (fields >> field) {
            size_t eq = field.find('=');
            record[field.substr(0, eq)] = FromHex(field.substr(eq + 1));
        }
        records.push_back(record);
    }
    return records;
}

std::vector<Record> ParseJson(const std::string &text) { return ParseWithPython(kJsonToFields, text); }
std::vector<Record> ParseCsv(const std::string &text) { return ParseWithPython(kCsvToFields, text); }

bool Contains(const std::string &haystack, const std::string &needle) {
    return haystack.find(needle) != std::string::npos;
}

// A file of the tree, its content and the ID it must get.
struct TreeFile {
    std::string relative;
    std::string bytes;
    int id;
};

// Names that stress every output format: separators, quotes, a newline, a
// byte that is not UTF-8, non-ASCII UTF-8.
const std::vector<TreeFile> kTree = {
    {"a.gif", kGif, 1503},
    {"b/c.png", kPng, 1574},
    {"b/d e.pdf", kPdf, 1557},
    {"comma,quote\".txt", kText, 4022},
    {"line\nbreak.bin", kNothing, 1999},
    {"not-utf8-\xff\xfe.gif", kGif, 1503},
    {"z/\xc3\xa9t\xc3\xa9.txt", kText, 4022},
    {"back\\slash\ttab.png", kPng, 1574},
    {"overlong-\xc0\xaf.pdf", kPdf, 1557},
    {"surrogate-\xed\xa0\x80.txt", kText, 4022},
    {"emoji-\xf0\x9f\x98\x80.gif", kGif, 1503},
    {"cut-short-\xe2\x82", kPng, 1574},
    {"control-\x01\x1f\x7f.bin", kNothing, 1999},
};

void MakeTree(const TempDir &dir, const std::vector<TreeFile> &files) {
    for (const TreeFile &f : files) {
        fs::path p = dir.path() / f.relative;
        fs::create_directories(p.parent_path());
        fs::permissions(p.parent_path(), fs::perms(0755));
        WriteFile(p, f.bytes);
    }
}

std::map<std::string, int> ExpectedIds(const TempDir &dir, const std::vector<TreeFile> &files) {
    std::map<std::string, int> ids;
    for (const TreeFile &f : files) ids[dir / f.relative] = f.id;
    return ids;
}

TEST(Cli, TextLinesAndBriefIdentifyByContent) {
    TempDir dir;
    MakeTree(dir, kTree);
    for (const TreeFile &f : kTree) {
        if (Contains(f.relative, "\n")) continue;   // a line-based check needs one line per file
        std::string path = dir / f.relative;
        Result run = Fid({"--raw", path});   // paths exactly as they are
        EXPECT_EQ(run.status, kExitOk) << f.relative << run.err;
        std::string suffix = " (" + std::to_string(f.id) + ")\n";
        EXPECT_EQ(run.out.rfind(path + ": ", 0), 0u) << run.out;
        EXPECT_TRUE(run.out.size() > suffix.size() && run.out.ends_with(suffix)) << run.out;
        EXPECT_EQ(run.err, "");
        Result brief = Fid({"-b", path});
        EXPECT_EQ(brief.out, run.out.substr(path.size() + 2)) << "-b leaves out exactly 'PATH: '";
    }
}

// Control characters and bytes that are not UTF-8 are escaped in text
// output and in messages on standard error, unless --raw; JSON keeps the
// exact bytes in path_hex.
TEST(Cli, PathsAreEscapedForTheTerminalUnlessRaw) {
    TempDir dir;
    const std::string name = "e\033[2Jx\nnext\xff.gif";
    MakeTree(dir, {{name, kGif, 1503}});
    const std::string path = dir / name;
    const std::string missing = dir / "gone\033]0;title\a";
    Result run = Fid({path, missing});
    EXPECT_EQ(run.out, dir.path().string() + "/e\\033[2Jx\\nnext\\377.gif: GIF image (1503)\n");
    EXPECT_EQ(run.err, "fid: " + dir.path().string() + "/gone\\033]0;title\\a: No such file or directory\n");
    Result raw = Fid({"--raw", path, missing});
    EXPECT_EQ(raw.out, path + ": GIF image (1503)\n");
    EXPECT_EQ(raw.err, "fid: " + missing + ": No such file or directory\n");
    Result csv = Fid({"--format", "csv", missing});
    EXPECT_TRUE(Contains(csv.err, "gone\\033]0;title\\a: ")) << "the stderr line of CSV is escaped too";
    std::vector<Record> json = ParseJson(Fid({"--format", "json", path}).out);
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(FromHex(json[0]["path_hex"]), path);
}

TEST(Cli, TextFallbackAndMime) {
    TempDir dir;
    MakeTree(dir, {{"t.txt", kText, 4022}, {"n.bin", kNothing, 1999}});
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{"-b", "--no-text", dir / "t.txt"}, "(1999)"},
        {{"-b", dir / "t.txt"}, "(4022)"},
        {{"-b", "--mime", dir / "t.txt"}, "text/plain; charset=us-ascii\n"},
        {{"-b", "--mime", dir / "n.bin"}, "application/octet-stream\n"},
        {{"--mime", dir / "t.txt"}, (dir / "t.txt") + ": text/plain; charset=us-ascii\n"},
    };
    for (const Case &c : cases) {
        Result run = Fid(c.args);
        EXPECT_EQ(run.status, kExitOk);
        EXPECT_TRUE(Contains(run.out, c.expected)) << run.out << " lacks " << c.expected;
    }
}

TEST(Cli, JsonLinesParseBackForAnyPathBytes) {
    TempDir dir;
    MakeTree(dir, kTree);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    Result run = Fid({"--format", "json", "-r", dir.path().string()});
    EXPECT_EQ(run.status, kExitSomeFailed) << "the FIFO is not identified";
    std::vector<Record> records = ParseJson(run.out);
    std::map<std::string, int> expected = ExpectedIds(dir, kTree);
    ASSERT_EQ(records.size(), expected.size() + 1) << run.out;
    size_t errors = 0;
    for (Record &r : records) {
        // The exact bytes come from path_hex where the path is not UTF-8.
        std::string path = r.count("path_hex") ? FromHex(r["path_hex"]) : r["path"];
        if (r.count("error")) {
            ++errors;
            EXPECT_EQ(path, dir / "pipe");
            EXPECT_FALSE(r.count("id"));
            continue;
        }
        ASSERT_TRUE(expected.count(path)) << "unexpected path " << path;
        EXPECT_EQ(std::stoi(r["id"]), expected[path]) << path;
        EXPECT_TRUE(r.count("name") && r.count("media_type"));
        if (expected[path] == 4022) {
            EXPECT_EQ(r["media_type"], "text/plain");
        }
        expected.erase(path);
    }
    EXPECT_EQ(errors, 1u);
    EXPECT_TRUE(expected.empty()) << "every file has one record";
}

TEST(Cli, CsvParsesBackWithHeader) {
    TempDir dir;
    MakeTree(dir, kTree);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    Result run = Fid({"--format=csv", "-r", dir.path().string()});
    EXPECT_EQ(run.status, kExitSomeFailed);
    std::vector<Record> rows = ParseCsv(run.out);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0]["header"], "path,id,name,media_type,error,basis,entry,checker,rule,warning");
    std::map<std::string, int> expected = ExpectedIds(dir, kTree);
    ASSERT_EQ(rows.size(), 1 + expected.size() + 1);
    for (size_t i = 1; i < rows.size(); ++i) {
        Record &r = rows[i];
        if (r["path"] == dir / "pipe") {
            EXPECT_EQ(r["id"], "");
            EXPECT_NE(r["error"], "");
            continue;
        }
        ASSERT_TRUE(expected.count(r["path"])) << r["path"];
        EXPECT_EQ(std::stoi(r["id"]), expected[r["path"]]);
        EXPECT_EQ(r["error"], "");
    }

    // --explain adds its column to every row, failed ones included (the
    // parser refuses rows of another length).
    std::vector<Record> explained = ParseCsv(Fid({"--format", "csv", "--explain", "-r", dir.path().string()}).out);
    ASSERT_EQ(explained.size(), rows.size());
    EXPECT_EQ(explained[0]["header"], "path,id,name,media_type,error,basis,entry,checker,rule,warning,explain");
    for (size_t i = 1; i < explained.size(); ++i) {
        Record &r = explained[i];
        if (r["path"] == dir / "pipe") {
            EXPECT_EQ(r["basis"], "failed");
            EXPECT_EQ(r["explain"], "");
        } else if (r["id"] == "1503" || r["id"] == "1574" || r["id"] == "1557") {
            EXPECT_EQ(r["basis"], "signature") << r["path"];
            EXPECT_GT(std::stoi(r["entry"]), 0);
            EXPECT_TRUE(r["explain"].starts_with("bytes ")) << r["explain"];
        }
    }
}

// A bigger tree of mixed files, for ordering under threads.
void MakeMixedTree(const TempDir &dir, int folders, int filesPerFolder) {
    const std::string kinds[] = {kGif, kPng, kPdf, kText, kNothing};
    // Names built with append: "d" + std::to_string(d) trips a false
    // -Wrestrict in GCC 12 at -O2.
    auto numbered = [](char prefix, int n) {
        std::string name(1, prefix);
        name.append(std::to_string(n));
        return name;
    };
    for (int d = 0; d < folders; ++d) {
        fs::path folder = dir.path() / numbered('d', d);
        fs::create_directories(folder);
        for (int f = 0; f < filesPerFolder; ++f)
            WriteFile(folder / numbered('f', f), kinds[(d * filesPerFolder + f) % 5]);
    }
    ASSERT_EQ(::mkfifo((dir / "d0/fifo").c_str(), 0644), 0);
}

TEST(Cli, OneJobAndEightJobsGiveTheSameOutput) {
    TempDir dir;
    MakeMixedTree(dir, 12, 60);
    for (const char *format : {"text", "json", "csv"}) {
        Result one = Fid({"-r", "--explain", "--format", format, "-j", "1", dir.path().string()});
        Result eight = Fid({"-r", "--explain", "--format", format, "-j8", dir.path().string()});
        EXPECT_EQ(one.status, kExitSomeFailed);
        EXPECT_EQ(eight.status, kExitSomeFailed);
        EXPECT_EQ(one.out, eight.out) << format;
        EXPECT_EQ(one.err, eight.err) << format;
        EXPECT_GT(Lines(one.out).size(), 12u * 60u - 1u);
    }
}

// A tree for walks spread over threads: a chain of folders 40 deep, 200
// small folders side by side (some empty, some past one run of inputs),
// folders of random shape with files and folders interleaved by name, a
// folder of thousands of entries (turned into inputs a part at a time) with
// sub-folders and a FIFO far into it, and failures among them: FIFOs, a
// file and a folder nobody may read, a dangling link, a loop and a second
// way into a folder when links are followed.
void MakeNestedTree(const TempDir &dir) {
    const std::string kinds[] = {kGif, kPng, kPdf, kText, kNothing};
    uint32_t seed = 2026;
    auto random = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    auto numbered = [](const char *prefix, int n) {
        std::string name(prefix);
        name.append(std::to_string(n));
        return name;
    };
    std::function<void(const fs::path &, int)> fill = [&](const fs::path &folder, int depth) {
        fs::create_directories(folder);
        int entries = 1 + int(random(9));
        for (int i = 0; i < entries; ++i) {
            fs::path entry = folder / numbered("e", i);
            if (depth < 6 && random(3) == 0) fill(entry, depth + 1);
            else WriteFile(entry, kinds[random(5)]);
        }
    };
    fill(dir.path() / "random", 0);
    fs::path deep = dir.path() / "deep";
    for (int level = 0; level < 40; ++level) {
        fs::create_directories(deep / "m");
        WriteFile(deep / "a", kinds[level % 5]);
        WriteFile(deep / "z", kinds[(level + 1) % 5]);
        deep /= "m";
    }
    for (int i = 0; i < 200; ++i) {
        fs::path wide = dir.path() / "wide" / numbered("w", i);
        fs::create_directories(wide);
        int files = i % 60 == 7 ? 300 : i % 4;
        for (int f = 0; f < files; ++f) WriteFile(wide / numbered("f", f), kinds[(i + f) % 5]);
        WriteFile(dir.path() / "wide" / (numbered("w", i) + ".after"), kinds[i % 5]);
    }
    fs::path big = dir.path() / "big";
    fs::create_directories(big);
    for (int i = 0; i < 2600; ++i) {
        if (i % 500 == 250) {
            fs::create_directories(big / numbered("e", i));
            WriteFile(big / numbered("e", i) / "inside", kinds[i % 5]);
        } else {
            WriteFile(big / numbered("e", i), kinds[i % 5]);
        }
    }
    ASSERT_EQ(::mkfifo((big / "e2100.fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((dir / "random/e0.fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((deep / "fifo").c_str(), 0644), 0);
    WriteFile(dir / "wide/w3/locked", kPdf);
    fs::permissions(dir / "wide/w3/locked", fs::perms::none);
    fs::create_directories(dir / "wide/w5/closed");
    WriteFile(dir / "wide/w5/closed/inside", kGif);
    fs::permissions(dir / "wide/w5/closed", fs::perms::none);
    fs::create_symlink("nowhere", dir.path() / "wide/w8/dangling");
    fs::create_directory_symlink("../..", dir.path() / "wide/w9/up");
    fs::create_directory_symlink("../deep/m/m", dir.path() / "wide/w10/into-deep");
}

// The order the walk follows, worked out on its own: each folder's entries
// in byte order of their names, a sub-folder where its name sorts; every
// entry but folders and links, as root sees them.
void SortedWalk(const fs::path &folder, std::vector<std::string> &paths) {
    std::vector<fs::directory_entry> entries(fs::directory_iterator(folder), fs::directory_iterator{});
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry &a, const fs::directory_entry &b) { return a.path().string() < b.path().string(); });
    for (const fs::directory_entry &entry : entries) {
        if (entry.is_symlink()) continue;
        if (entry.is_directory()) SortedWalk(entry.path(), paths);
        else paths.push_back(entry.path().string());
    }
}

// Spread over threads, a walk gives what it gives on one: the same records
// in the same order, the same messages, the same status, however the
// folders and failures lie and whatever is followed, left out or refused.
TEST(Cli, WalkOnEightThreadsGivesTheWalkOnOne) {
    TempDir dir;
    MakeNestedTree(dir);
    const std::string root = dir.path().string();
    std::vector<std::string> expected;
    SortedWalk(dir.path(), expected);
    ASSERT_GT(expected.size(), 4000u);
    std::vector<std::string> walked;
    for (Record &r : ParseJson(Fid({"-r", "-j8", "--format", "json", root}).out)) walked.push_back(r["path"]);
    EXPECT_EQ(walked, expected) << "the walk on eight threads in the order of the walk itself";

    struct Case {
        std::vector<std::string> args;
        bool asNobody;
    } cases[] = {
        {{"-r"}, false},
        {{"-r", "--format", "json", "--explain"}, false},
        {{"-r", "--format", "csv", "--exclude", "e1*", "--exclude", "*/wide/w1?"}, false},
        {{"-r", "--follow"}, false},
        {{"-r", "--follow", "--format", "json"}, true},
        {{"-r", "--summary", "-b"}, true},
    };
    for (const Case &c : cases) {
        std::vector<std::string> one = c.args, eight = c.args;
        one.insert(one.end(), {"-j1", root});
        eight.insert(eight.end(), {"-j8", root});
        Result serial = Fid(one, {.stdinFile = "", .asNobody = c.asNobody});
        Result spread = Fid(eight, {.stdinFile = "", .asNobody = c.asNobody});
        const std::string what = c.args.back() + (c.asNobody ? " as nobody" : "");
        EXPECT_EQ(serial.status, kExitSomeFailed) << what << ": the FIFOs at least fail";
        EXPECT_EQ(spread.status, serial.status) << what;
        EXPECT_EQ(spread.out, serial.out) << what;
        EXPECT_EQ(spread.err, serial.err) << what;
    }
}

// Many folders named in a list, each read by a thread of its own, with
// files and missing paths between them: the output of one thread, and the
// run ends, however many folders have passed through the window (several
// windows' worth of files at -j2: room the window miscounted would stop the
// list being read).
TEST(Cli, FilesFromManyFoldersOnThreadsGivesTheRunOnOne) {
    TempDir dir;
    const std::string kinds[] = {kGif, kPng, kPdf, kText, kNothing};
    constexpr int kFolders = 3000, kFilesEach = 2;
    std::string list;
    for (int i = 0; i < kFolders; ++i) {
        std::string name = "d";
        name.append(std::to_string(i));
        fs::create_directories(dir.path() / name);
        for (int f = 0; f < kFilesEach; ++f) WriteFile(dir.path() / name / std::to_string(f), kinds[(i + f) % 5]);
        list += (dir / name) + "\n";
        if (i % 100 == 0) list += (dir / name) + "/0\n" + (dir / name) + "/missing\n";
    }
    WriteFile(dir / "list", list);
    Result serial = Fid({"-r", "-j1", "--files-from", dir / "list"});
    EXPECT_EQ(serial.status, kExitSomeFailed);
    EXPECT_EQ(Lines(serial.out).size(), size_t(kFolders * kFilesEach + kFolders / 100));
    for (const char *jobs : {"-j2", "-j8"}) {
        Result spread = Fid({"-r", jobs, "--files-from", dir / "list"});
        EXPECT_EQ(spread.status, serial.status) << jobs;
        EXPECT_EQ(spread.out, serial.out) << jobs;
        EXPECT_EQ(spread.err, serial.err) << jobs;
    }
}

TEST(Cli, WalkIsSortedAndLeavesLinksUnlessFollowed) {
    TempDir dir;
    MakeTree(dir, {{"b/x.gif", kGif, 1503}, {"a.png", kPng, 1574}, {"c/y.pdf", kPdf, 1557}, {"b.txt", kText, 4022}});
    fs::create_directory_symlink("../b", dir.path() / "c/link");   // c/link -> b
    fs::create_directory_symlink("..", dir.path() / "b/up");       // a loop
    std::string root = dir.path().string();
    Result plain = Fid({"-r", "-b", "--format", "json", root});
    EXPECT_EQ(plain.status, kExitOk) << plain.err;
    std::vector<std::string> order;
    for (Record &r : ParseJson(plain.out)) order.push_back(r["path"]);
    std::vector<std::string> expected = {root + "/a.png", root + "/b/x.gif", root + "/b.txt", root + "/c/y.pdf"};
    EXPECT_EQ(order, expected) << "each folder in byte order, links left alone";

    Result followed = Fid({"-r", "--follow", "--format", "json", root});
    EXPECT_EQ(followed.status, kExitSomeFailed) << "the loop is reported";
    size_t viaLink = 0, loops = 0;
    for (Record &r : ParseJson(followed.out)) {
        if (r["path"] == root + "/c/link/x.gif") ++viaLink;
        if (r.count("error")) ++loops;
    }
    EXPECT_EQ(viaLink, 1u);
    EXPECT_GE(loops, 1u);
    EXPECT_LT(followed.out.size(), 64u * 1024u) << "a loop is not walked over and over";

    Result folder = Fid({root});
    EXPECT_EQ(folder.status, kExitSomeFailed);
    EXPECT_TRUE(Contains(folder.err, "fid: " + root + ": ")) << folder.err;
    EXPECT_EQ(folder.out, "");
}

std::vector<std::string> WalkedPaths(const std::vector<std::string> &args) {
    std::vector<std::string> paths;
    for (Record &r : ParseJson(Fid(args).out)) paths.push_back(r["path"]);
    return paths;
}

// --exclude leaves out what matches an entry's name or its whole path, a
// folder with all it holds; several patterns add up.
TEST(Cli, ExcludeLeavesOutMatchesByNameOrPath) {
    TempDir dir;
    MakeTree(dir, {{"a.gif", kGif, 1503}, {"skip.tmp", kGif, 1503}, {"cache/c.gif", kGif, 1503},
                   {"sub/b.png", kPng, 1574}, {"sub/d.gif", kGif, 1503}});
    const std::string root = dir.path().string();
    struct Case {
        std::vector<std::string> excludes;
        std::vector<std::string> left;
    } cases[] = {
        {{}, {"a.gif", "cache/c.gif", "skip.tmp", "sub/b.png", "sub/d.gif"}},
        {{"*.tmp"}, {"a.gif", "cache/c.gif", "sub/b.png", "sub/d.gif"}},
        {{"cache"}, {"a.gif", "skip.tmp", "sub/b.png", "sub/d.gif"}},
        {{"*/sub/b.*", "*.tmp"}, {"a.gif", "cache/c.gif", "sub/d.gif"}},
        {{"[sc]*"}, {"a.gif"}},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"-r", "--format", "json"};
        for (const std::string &e : c.excludes) args.insert(args.end(), {"--exclude", e});
        args.push_back(root);
        std::vector<std::string> expected;
        for (const std::string &left : c.left) expected.push_back(root + "/" + left);
        EXPECT_EQ(WalkedPaths(args), expected) << (c.excludes.empty() ? "" : c.excludes[0]);
    }
}

// -x: a walk does not go into a folder on another file system. /dev/pts,
// reached through a link with --follow, is one wherever the tests run on a
// disk of their own.
TEST(Cli, OneFileSystemStaysOnTheFirstFileSystem) {
    TempDir dir;
    MakeTree(dir, {{"a.gif", kGif, 1503}});
    struct stat here, there;
    if (::stat(dir.path().c_str(), &here) != 0 || ::stat("/dev/pts", &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to reach";
    fs::create_directory_symlink("/dev/pts", dir.path() / "pts");
    const std::string root = dir.path().string();
    std::vector<std::string> across = WalkedPaths({"-r", "--follow", "--format", "json", root});
    EXPECT_GT(across.size(), 1u) << "without -x the walk goes into /dev/pts";
    std::vector<std::string> stayed = WalkedPaths({"-r", "--follow", "-x", "--format", "json", root});
    EXPECT_EQ(stayed, std::vector<std::string>{root + "/a.gif"});
    EXPECT_EQ(WalkedPaths({"-r", "--follow", "--one-file-system", "--format", "json", root}), stayed);
}

// On a file system whose sizes are not what reading finds (procfs gives 0
// for files full of text), a walk answers for each file what naming the
// file answers, which goes by the size that stat gives: walked on one
// thread (a root on procfs), and reached by a walk on threads.
TEST(Cli, AWalkOfProcfsAnswersAsNamingEachFile) {
    const std::string folder = "/proc/sys/kernel/random";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no " << folder;
    TempDir dir;
    fs::create_directory_symlink(folder, dir / "random");
    const std::vector<std::vector<std::string>> walks = {
        {"-r", folder},
        {"-r", "--follow", "-j", "4", dir.path().string()},
    };
    for (const std::vector<std::string> &walk : walks) {
        Result walked = Fid(walk);
        std::vector<std::string> paths;
        for (const std::string &line : Lines(walked.out)) paths.push_back(line.substr(0, line.find(": ")));
        ASSERT_FALSE(paths.empty()) << walked.err;
        EXPECT_EQ(Fid(paths).out, walked.out) << walk.back();
    }
}

TEST(Cli, ExitStatuses) {
    TempDir dir;
    MakeTree(dir, {{"ok.gif", kGif, 1503}});
    std::string ok = dir / "ok.gif", missing = dir / "missing";
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{ok}, kExitOk},
        {{ok, missing}, kExitSomeFailed},
        {{"--files-from", missing}, kExitUsage},
        {{}, kExitUsage},
        {{"--no-such-option", ok}, kExitUsage},
        {{"-y", ok}, kExitUsage},
        {{"--jobs", "0", ok}, kExitOk},                  // one job per core
        {{"--jobs", "1025", ok}, kExitUsage},
        {{"--files-from", dir.path().string()}, kExitUsage},   // a folder is no list
        {{"--list-formats", ok}, kExitUsage},
        {{"--files-from", "-", "-"}, kExitUsage},
        {{"--fo", ok}, kExitUsage},                      // ambiguous: --follow, --format
        {{"--expl", "--summ", ok}, kExitOk},             // unambiguous prefixes
        {{"-j", "many", ok}, kExitUsage},
        {{"--format", "xml", ok}, kExitUsage},
        {{"--format"}, kExitUsage},
        {{"-0", ok}, kExitUsage},
        {{"-", "-"}, kExitUsage},
        {{"--brief=yes", ok}, kExitUsage},
        {{"--help"}, kExitOk},
        {{"--version"}, kExitOk},
        {{"--", ok}, kExitOk},
    };
    for (const Case &c : cases) {
        Result run = Fid(c.args);
        std::string shown;
        for (const std::string &a : c.args) shown += a + " ";
        EXPECT_EQ(run.status, c.status) << shown << "\n" << run.err;
        if (c.status == kExitUsage) {
            EXPECT_TRUE(run.err.starts_with("fid: ")) << shown;
        }
        if (c.status == kExitSomeFailed) {
            EXPECT_TRUE(Contains(run.err, "fid: " + missing + ": ")) << run.err;
        }
    }
    Result help = Fid({"--help"});
    EXPECT_TRUE(Contains(help.out, "Usage: fid"));
    EXPECT_TRUE(Contains(Fid({"--version"}).out, "fid "));
    EXPECT_TRUE(Contains(Fid({"--files-from", "-", "-"}).err, "'--files-from -' reads the list of paths from standard input"));
}

// Standard output that cannot be written (a full device) gets a message and
// status 1, whatever was being written; a reader that has gone (a closed
// pipe, SIGPIPE ignored) is no error worth a message.
TEST(Cli, WriteErrorsOnStandardOutput) {
    TempDir dir;
    MakeTree(dir, {{"ok.gif", kGif, 1503}});
    const std::string ok = dir / "ok.gif";
    const std::vector<std::vector<std::string>> commands = {
        {ok}, {"--summary", ok}, {"--format", "json", ok}, {"--list-formats"}, {"--help"}, {"--version"},
    };
    for (const auto &args : commands) {
        std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" > /dev/full", kFid};
        shell.insert(shell.end(), args.begin(), args.end());
        Result run = RunProgram("/bin/sh", shell);
        EXPECT_EQ(run.status, kExitSomeFailed) << args[0];
        EXPECT_EQ(run.err, "fid: standard output: No space left on device\n") << args[0];
    }
    // Standard output a pipe whose reader is already closed, SIGPIPE ignored:
    // every write fails with EPIPE.
    const char *closedPipe =
        "import os, signal, subprocess, sys\n"
        "r, w = os.pipe(); os.close(r); signal.signal(signal.SIGPIPE, signal.SIG_IGN)\n"
        "sys.exit(subprocess.call(sys.argv[1:], stdout=w, restore_signals=False))\n";
    Result closed = RunProgram("python3", {"-c", closedPipe, kFid, ok});
    EXPECT_EQ(closed.status, kExitSomeFailed);
    EXPECT_EQ(closed.err, "") << "a closed pipe stays quiet";
}

TEST(Cli, FifoAndUnreadableFileAreReportedAndTheRunGoesOn) {
    TempDir dir;
    MakeTree(dir, {{"a.gif", kGif, 1503}, {"locked.pdf", kPdf, 1557}, {"z.png", kPng, 1574}});
    ASSERT_EQ(::mkfifo((dir / "m.fifo").c_str(), 0644), 0);
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = dir / "s.sock";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    fs::permissions(dir / "locked.pdf", fs::perms::none);
    // As root every file is readable; run as nobody so that the mode counts.
    Result run = Fid({"-r", dir.path().string()}, {.stdinFile = "", .asNobody = true});
    EXPECT_EQ(run.status, kExitSomeFailed);
    EXPECT_TRUE(Contains(run.err, "fid: " + (dir / "locked.pdf") + ": Permission denied")) << run.err;
    EXPECT_TRUE(Contains(run.err, "fid: " + (dir / "m.fifo") + ": ")) << run.err;
    EXPECT_TRUE(Contains(run.err, "fid: " + socketPath + ": ")) << run.err;
    EXPECT_EQ(Lines(run.err).size(), 3u);
    ::close(sock);
    EXPECT_TRUE(Contains(run.out, (dir / "a.gif") + ": ")) << run.out;
    EXPECT_TRUE(Contains(run.out, (dir / "z.png") + ": ")) << "the files after them are identified too";
    // The same FIFO named directly, in JSON: an error record on both
    // streams, not a wait.
    Result json = Fid({"--format", "json", dir / "m.fifo"});
    EXPECT_EQ(json.status, kExitSomeFailed);
    for (const std::string *stream : {&json.out, &json.err}) {
        std::vector<Record> records = ParseJson(*stream);
        ASSERT_EQ(records.size(), 1u) << *stream;
        EXPECT_EQ(records[0]["path"], dir / "m.fifo");
        EXPECT_NE(records[0]["error"], "");
    }
}

// Devices are never opened, a dangling link is a missing file, and a path
// whose bytes are a newline and invalid UTF-8 is still reported on one line
// of valid JSON: every such input gets its error record and nothing waits.
TEST(Cli, DevicesDanglingLinksAndOddPathsAreReportedClearly) {
    TempDir dir;
    MakeTree(dir, {{"a.gif", kGif, 1503}});
    fs::create_symlink(dir / "gone", dir / "dangling");
    std::string odd = dir / "odd\nname\xff\xfe";
    fs::create_symlink(dir / "gone", odd);
    const std::vector<std::string> args = {"/dev/zero", "/dev/null", dir / "dangling", odd, dir / "a.gif"};
    Result text = Fid(args);
    EXPECT_EQ(text.status, kExitSomeFailed);
    EXPECT_TRUE(Contains(text.err, "fid: /dev/zero: is a device")) << text.err;
    EXPECT_TRUE(Contains(text.err, "fid: /dev/null: is a device")) << text.err;
    EXPECT_TRUE(Contains(text.err, "fid: " + (dir / "dangling") + ": No such file or directory")) << text.err;
    EXPECT_TRUE(Contains(text.out, (dir / "a.gif") + ": ")) << text.out;

    std::vector<std::string> jsonArgs = {"--format", "json"};
    jsonArgs.insert(jsonArgs.end(), args.begin(), args.end());
    Result json = Fid(jsonArgs);
    EXPECT_EQ(json.status, kExitSomeFailed);
    std::vector<Record> records = ParseJson(json.out);
    ASSERT_EQ(records.size(), args.size()) << json.out;
    EXPECT_EQ(Lines(json.out).size(), args.size()) << "one line per record, even for a newline in a path";
    for (size_t i = 0; i + 1 < records.size(); ++i) EXPECT_NE(records[i]["error"], "") << i;
    std::string oddBack = records[3].count("path_hex") ? FromHex(records[3]["path_hex"]) : records[3]["path"];
    EXPECT_EQ(oddBack, odd);
    EXPECT_EQ(std::stoi(records[4]["id"]), 1503);
}

TEST(Cli, StandardInputIsIdentifiedInMemoryUpToTheLimit) {
    TempDir dir;
    WriteFile(dir / "gif", kGif);
    Result run = Fid({"-"}, {.stdinFile = dir / "gif", .asNobody = false});
    EXPECT_EQ(run.status, kExitOk);
    EXPECT_TRUE(run.out.starts_with("-: ") && run.out.ends_with(" (1503)\n")) << run.out;
    Result json = Fid({"--format", "json", "-"}, {.stdinFile = dir / "gif", .asNobody = false});
    std::vector<Record> records = ParseJson(json.out);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["path"], "-");
    EXPECT_EQ(records[0]["id"], "1503");

    // One byte over 64 MiB, redirected from a file: identified where it is.
    {
        std::ofstream big(dir / "big", std::ios::binary);
        big << kGif;
        big.seekp((std::streamoff{64} << 20));
        big.put('x');
    }
    Result big = Fid({"-"}, {.stdinFile = dir / "big", .asNobody = false});
    EXPECT_EQ(big.status, kExitOk) << big.err;
    EXPECT_EQ(big.out, "-: GIF image (1503)\n");

    // The same through a pipe: held in memory up to 64 MiB, the rest spooled.
    Result piped = RunProgram("/bin/sh", {"-c", "cat \"$1\" | \"$0\" -b -", kFid, dir / "big"});
    EXPECT_EQ(piped.status, kExitOk) << piped.err;
    EXPECT_EQ(piped.out, "GIF image (1503)\n");
}

TEST(Cli, FilesFromReadsNulSeparatedAndLineSeparatedLists) {
    TempDir dir;
    MakeTree(dir, kTree);
    std::vector<std::string> paths;
    for (const TreeFile &f : kTree) paths.push_back(dir / f.relative);
    std::reverse(paths.begin(), paths.end());   // the list's order, not the tree's, is kept

    std::string nulList;
    for (const std::string &p : paths) nulList += p + '\0';
    nulList.pop_back();   // the last path has no terminator and still counts
    WriteFile(dir / "list0", nulList);

    for (bool fromStdin : {false, true}) {
        Result run = fromStdin ? Fid({"--files-from", "-", "-0", "--format", "json"}, {.stdinFile = dir / "list0", .asNobody = false})
                            : Fid({"--files-from=" + (dir / "list0"), "--null", "--format", "json"});
        EXPECT_EQ(run.status, kExitOk) << run.err;
        std::vector<std::string> seen;
        for (Record &r : ParseJson(run.out)) seen.push_back(r.count("path_hex") ? FromHex(r["path_hex"]) : r["path"]);
        EXPECT_EQ(seen, paths) << "stdin: " << fromStdin;
    }

    std::string lineList;
    std::vector<std::string> linePaths;
    for (const std::string &p : paths)
        if (!Contains(p, "\n")) { lineList += p + "\n"; linePaths.push_back(p); }
    lineList += "\n";   // an empty line is no path
    WriteFile(dir / "list", lineList);
    Result run = Fid({"--files-from", dir / "list", "--format", "csv"});
    EXPECT_EQ(run.status, kExitOk) << run.err;
    std::vector<Record> rows = ParseCsv(run.out);
    ASSERT_EQ(rows.size(), linePaths.size() + 1);
    for (size_t i = 0; i < linePaths.size(); ++i) EXPECT_EQ(rows[i + 1]["path"], linePaths[i]);
}

TEST(Cli, ExplainSaysInWordsWhatDecided) {
    TempDir dir;
    MakeTree(dir, {{"a.gif", kGif, 1503}, {"t.txt", kText, 4022}, {"n.bin", kNothing, 1999}});
    Result text = Fid({"--explain", "-b", dir / "a.gif", dir / "t.txt"});
    std::vector<std::string> lines = Lines(text.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(std::regex_search(lines[0], std::regex(R"(\(1503\) \[bytes 'GIF8' '7'\|'9' at offset 0 \(entry [1-9][0-9]*\)\]$)")))
        << lines[0];
    EXPECT_TRUE(Contains(lines[1], "[text heuristic: " + std::to_string(kText.size()) + " bytes, none outside text]"))
        << lines[1];
    Result nothing = Fid({"--explain", "-b", "--no-text", dir / "n.bin"});
    EXPECT_TRUE(std::regex_search(nothing.out, std::regex(R"(\[nothing matched \([0-9]+ entries tried\); text fallback off\])")))
        << nothing.out;
}

// basis, entry, checker, rule and warning are in every JSON and CSV record,
// null (an empty CSV field) where they do not apply.
TEST(Cli, EvidenceFieldsAreAlwaysPresent) {
    TempDir dir;
    MakeTree(dir, {{"a.gif", kGif, 1503}, {"n.bin", kNothing, 1999}});
    const std::string missing = dir / "missing";
    Result json = Fid({"--no-text", "--format", "json", dir / "a.gif", dir / "n.bin", missing});
    std::vector<std::string> lines = Lines(json.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_search(lines[0], std::regex(R"("basis":"signature","entry":[1-9][0-9]*,"checker":null,"rule":null,"warning":null)")))
        << lines[0];
    EXPECT_TRUE(Contains(lines[1], R"("basis":"nothing","entry":null,"checker":null,"rule":null,"warning":null)")) << lines[1];
    EXPECT_TRUE(Contains(lines[2], R"("basis":"failed","entry":null,"checker":null,"rule":null,"warning":null)")) << lines[2];

    std::vector<Record> rows = ParseCsv(Fid({"--no-text", "--format", "csv", dir / "a.gif", dir / "n.bin", missing}).out);
    ASSERT_EQ(rows.size(), 4u);
    for (const char *column : {"basis", "entry", "checker", "rule", "warning"})
        EXPECT_TRUE(rows[1].count(column)) << column;
    EXPECT_EQ(rows[1]["basis"], "signature");
    EXPECT_GT(std::stoi(rows[1]["entry"]), 0);
    EXPECT_EQ(rows[2]["basis"], "nothing");
    EXPECT_EQ(rows[2]["entry"], "");
    EXPECT_EQ(rows[3]["basis"], "failed");
}

// A warning when the file-name extension is not one of the format's usual
// ones (the registry's list), and when the answer rests on the extension.
TEST(Cli, WarningsForExtensionMismatchAndExtensionAlone) {
    TempDir dir;
    MakeTree(dir, {{"report.doc", kPdf, 1557}, {"r.pdf", kPdf, 1557}, {"noext", kPdf, 1557},
                   {"x.tga", kNothing, 0}, {"notes.doc", kText, 4022}});
    struct Case {
        const char *file;
        const char *warning;   // "None": JSON null
    } cases[] = {
        {"report.doc", "extension mismatch"}, {"r.pdf", "None"}, {"noext", "None"},
        {"x.tga", "extension alone"}, {"notes.doc", "None"},
    };
    for (const Case &c : cases) {
        std::vector<Record> records = ParseJson(Fid({"--format", "json", dir / c.file}).out);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]["warning"], c.warning) << c.file;
    }
    EXPECT_EQ(ParseJson(Fid({"--format", "json", dir / "x.tga"}).out)[0]["basis"], "extension");
    Result text = Fid({"--explain", "-b", dir / "report.doc", dir / "x.tga"});
    std::vector<std::string> lines = Lines(text.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with("; warning: extension mismatch]")) << lines[0];
    EXPECT_TRUE(std::regex_search(lines[1], std::regex(R"(\[file-name extension \.TGA alone \(entry [0-9]+\); warning: extension alone\]$)")))
        << lines[1];
}

// Files whose table entries hand over to a checker (markup, archives,
// JPEG); whichever the checkers in the build claim must be explained with
// the checker's name and its entry.
TEST(Cli, ExplainNamesTheDecidingChecker) {
    TempDir dir;
    std::string tarHeader(512, '\0');
    tarHeader.replace(0, 5, "a.txt");
    tarHeader.replace(257, 8, std::string("ustar\x00" "00", 8));
    MakeTree(dir, {
        {"page.html", "<!DOCTYPE html>\n<html><head><title>t</title></head><body>x</body></html>\n", 0},
        {"data.xml", "<?xml version=\"1.0\"?>\n<root><item/></root>\n", 0},
        {"pic.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20), 0},
        {"a.tar", tarHeader, 0},
        {"mail.eml", "From: a@example.org\nTo: b@example.org\nSubject: hi\n\nbody\n", 0},
    });
    Result run = Fid({"--format", "json", "-r", dir.path().string()});
    std::vector<Record> records = ParseJson(run.out);
    ASSERT_EQ(records.size(), 5u);
    size_t byChecker = 0;
    for (Record &r : records) {
        if (r["basis"] != "checker") continue;
        ++byChecker;
        EXPECT_TRUE(r["checker"].starts_with("FICheck")) << r["checker"];
        EXPECT_GT(std::stoi(r["entry"]), 0);
        Result line = Fid({"--explain", "-b", r["path"]});
        EXPECT_TRUE(Contains(line.out, "[checker " + r["checker"] + " for ")) << line.out;
        EXPECT_TRUE(Contains(line.out, "(entry " + r["entry"] + ")]")) << line.out;
    }
    if (byChecker == 0) GTEST_SKIP() << "no checker in this build claims any of these files";
}

TEST(Cli, ListFormatsIsTheCatalogue) {
    std::vector<std::pair<int, std::string>> catalogue;
    uint16_t state = 0, id = 0;
    char name[256];
    for (int32_t more = FIGetFirstId(&state, &id, name, sizeof name); more; more = FIGetNextId(&state, &id, name, sizeof name))
        catalogue.emplace_back(id, name);

    std::vector<Record> records = ParseJson(Fid({"--list-formats", "--format", "json"}).out);
    ASSERT_EQ(records.size(), catalogue.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(std::stoi(records[i]["id"]), catalogue[i].first);
        EXPECT_EQ(records[i]["name"], catalogue[i].second);
        EXPECT_EQ(records[i]["media_type"], UTGetMediaType(uint16_t(catalogue[i].first)));
    }
    Result text = Fid({"--list-formats"});
    EXPECT_EQ(text.status, kExitOk);
    EXPECT_EQ(Lines(text.out).size(), catalogue.size());
    EXPECT_TRUE(Contains(text.out, "4022\ttext/plain\t"));
}

TEST(Cli, SummaryCountsFormatsMostFrequentFirst) {
    TempDir dir;
    MakeTree(dir, {{"1.gif", kGif, 1503}, {"2.gif", kGif, 1503}, {"3.gif", kGif, 1503}, {"4.png", kPng, 1574},
                   {"5.txt", kText, 4022}, {"6.txt", kText, 4022}});
    ASSERT_EQ(::mkfifo((dir / "7.fifo").c_str(), 0644), 0);
    Result run = Fid({"-r", "-q", "--summary", "--format", "json", dir.path().string()});
    EXPECT_EQ(ParseJson(run.out).size(), 7u) << "the table stays out of the JSON stream";
    std::regex row(R"(^\s*(\d+)\s+[\d.]+% (#+)\s+.*\((\d+)\)$)");
    std::vector<std::pair<int, int>> counts;   // (count, id)
    size_t lastBar = SIZE_MAX;
    for (const std::string &line : Lines(run.err)) {
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        counts.emplace_back(std::stoi(m[1]), std::stoi(m[3]));
        EXPECT_LE(m[2].length(), lastBar) << "bars shrink with the counts";
        lastBar = m[2].length();
    }
    std::vector<std::pair<int, int>> expected = {{3, 1503}, {2, 4022}, {1, 1574}};
    EXPECT_EQ(counts, expected) << run.err;
    EXPECT_TRUE(run.err.ends_with("\n7 files: 4 named, 0 unidentified, 2 text, 1 failed\n")) << run.err;
}

// fid with its standard input and output on pipes, as a filter in a
// pipeline: each path written in gets its record out while fid is still
// waiting for more, before the list ends.
TEST(Cli, FilesFromStandardInputIsAFilter) {
    TempDir dir;
    MakeTree(dir, {{"a.gif", kGif, 1503}, {"b.png", kPng, 1574}});
    int toFid[2], fromFid[2];
    ASSERT_EQ(::pipe(toFid), 0);
    ASSERT_EQ(::pipe(fromFid), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(toFid[0], STDIN_FILENO);
        ::dup2(fromFid[1], STDOUT_FILENO);
        ::close(toFid[1]);
        ::close(fromFid[0]);
        ::execl(kFid, kFid, "--files-from", "-", "--format", "json", "-j", "4", static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(toFid[0]);
    ::close(fromFid[1]);
    // One line of output, waiting at most the hang guard for it.
    auto readLine = [&]() {
        std::string line;
        char c;
        while (line.empty() || line.back() != '\n') {
            pollfd p{fromFid[0], POLLIN, 0};
            if (::poll(&p, 1, int(std::chrono::milliseconds(kHangGuard).count())) != 1) break;
            if (::read(fromFid[0], &c, 1) != 1) break;
            line += c;
        }
        return line;
    };
    for (const char *name : {"a.gif", "b.png"}) {
        std::string path = (dir / name) + "\n";
        ASSERT_EQ(::write(toFid[1], path.data(), path.size()), ssize_t(path.size()));
        std::string line = readLine();
        EXPECT_TRUE(Contains(line, "\"path\":\"" + (dir / name) + "\"")) << "no record for " << name << " yet: " << line;
    }
    ::close(toFid[1]);
    EXPECT_EQ(readLine(), "") << "nothing more after the list ends";
    ::close(fromFid[0]);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == kExitOk);
}

// The progress line on a terminal: standard error on a pseudo-terminal, and
// a list that arrives slowly so that the run outlasts the quiet first second.
// fid reading --files-from - from a pipe, its standard error a terminal.
struct TerminalRun {
    pid_t pid = -1;
    int master = -1;       // the terminal's other end
    int toFid = -1;        // the list
    std::string outPath;
};

TerminalRun StartOnTerminal(const TempDir &dir, const char *extra) {
    TerminalRun run;
    int slave = -1;
    int pipeFds[2];
    if (::openpty(&run.master, &slave, nullptr, nullptr, nullptr) != 0 || ::pipe(pipeFds) != 0) return run;
    run.outPath = dir / "out";
    run.pid = ::fork();
    if (run.pid == 0) {
        int out = ::open(run.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(pipeFds[0], STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::close(pipeFds[1]);
        ::close(run.master);
        ::execl(kFid, kFid, "--files-from", "-", "-j1", extra, static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[0]);
    ::close(slave);
    run.toFid = pipeFds[1];
    return run;
}

// The line shows once the run has gone on past its quiet period (about a
// second: the test waits for the line, it does not sleep), is cleared at
// the end, and is cleared too when Ctrl-C ends the run, which then ends by
// SIGINT as any program would. With -q nothing reaches the terminal.
TEST(Cli, ProgressLineOnATerminalIsClearedAtTheEndAndOnCtrlC) {
    TempDir dir;
    MakeTree(dir, {{"a.gif", kGif, 1503}});
    const std::string path = (dir / "a.gif") + "\n";
    for (bool interrupt : {false, true}) {
        TerminalRun run = StartOnTerminal(dir, "--explain");
        ASSERT_GT(run.pid, 0);
        ASSERT_EQ(::write(run.toFid, path.data(), path.size()), ssize_t(path.size()));
        std::string terminal = fitest::ReadTerminalUntil(run.master, "fid: 1 done, ");
        EXPECT_TRUE(Contains(terminal, "fid: 1 done, ")) << terminal;
        if (interrupt) ::kill(run.pid, SIGINT);
        else ::close(run.toFid);
        int wstatus = 0;
        ::waitpid(run.pid, &wstatus, 0);
        terminal += fitest::ReadTerminalUntil(run.master, "");
        ::close(run.master);
        if (interrupt) {
            ::close(run.toFid);
            EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGINT) << wstatus;
        } else {
            EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == kExitOk) << wstatus;
        }
        EXPECT_TRUE(Contains(ReadAll(run.outPath), "(1503)"));
        EXPECT_TRUE(terminal.ends_with("\r\033[K")) << "the line is cleared: " << terminal;
    }
    TerminalRun quiet = StartOnTerminal(dir, "-q");
    ASSERT_GT(quiet.pid, 0);
    ASSERT_EQ(::write(quiet.toFid, path.data(), path.size()), ssize_t(path.size()));
    ::close(quiet.toFid);
    int wstatus = 0;
    ::waitpid(quiet.pid, &wstatus, 0);
    EXPECT_EQ(fitest::ReadTerminalUntil(quiet.master, ""), "") << "-q silences the progress line";
    ::close(quiet.master);
}

TEST(Cli, NoProgressWhenStandardErrorIsNotATerminal) {
    TempDir dir;
    MakeMixedTree(dir, 40, 50);
    fs::remove(dir / "d0/fifo");
    Result run = Fid({"-r", "-j", "2", dir.path().string()});
    EXPECT_EQ(run.status, kExitOk);
    EXPECT_EQ(run.err, "");
}

}  // namespace

namespace {

// A 64-bit ELF relocatable object header: extended 6003, classic something else.
const std::string kElfObject = [] {
    std::string elf(64, '\0');
    elf.replace(0, 7, "\x7F" "ELF\x02\x01\x01");
    elf[16] = 1;
    return elf;
}();

// fid answers from the extended catalogue unless told --classic, which gives
// exactly what the library answers without FI_IDFLAG_EXTENDED.
TEST(Cli, ExtendedByDefaultClassicOnRequest) {
    TempDir dir;
    MakeTree(dir, {{"a.o", kElfObject, 6003}, {"notes.tgaxyz", kNothing, 1999}, {"x.gif", kGif, 1503}});
    Result extended = Fid({"-b", dir / "a.o", dir / "notes.tgaxyz", dir / "x.gif"});
    EXPECT_EQ(extended.out, "ELF relocatable object (6003)\nUnidentified (1999)\nGIF image (1503)\n");

    Result classic = Fid({"-b", "--classic", dir / "a.o", dir / "notes.tgaxyz", dir / "x.gif"});
    std::vector<std::string> lines = Lines(classic.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FALSE(Contains(lines[0], "(6003)")) << lines[0];
    EXPECT_TRUE(Contains(lines[1], "(1512)")) << "three characters of the extension suffice: " << lines[1];
    EXPECT_EQ(lines[2], "GIF image (1503)");

    Result explained = Fid({"-b", "--explain", dir / "a.o", dir / "notes.tgaxyz"});
    EXPECT_TRUE(Contains(explained.out, "[extended rule 1 (ELF header)]")) << explained.out;
    EXPECT_TRUE(Contains(explained.out, "; extended rule 590 (")) << explained.out;
    Result json = Fid({"--explain", "--format", "json", dir / "a.o"});
    std::vector<Record> records = ParseJson(json.out);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["basis"], "rule");
    EXPECT_EQ(records[0]["explain.rule_id"], "1");
    EXPECT_EQ(records[0]["rule"], "ELF header");
    EXPECT_EQ(Fid({"--mime", "-b", dir / "a.o"}).out, "application/x-object\n");
}

TEST(Cli, ListFormatsSaysWhichCatalogueEachIdBelongsTo) {
    std::vector<Record> records = ParseJson(Fid({"--list-formats", "--format", "json"}).out);
    size_t classic = 0, extended = 0;
    for (Record &r : records) {
        int id = std::stoi(r["id"]);
        EXPECT_EQ(r["catalogue"], id >= 6000 && id <= 6999 ? "extended" : "classic") << id;
        (r["catalogue"] == "classic" ? classic : extended) += 1;
    }
    EXPECT_EQ(classic, 316u);
    EXPECT_GT(extended, 0u);
    Result text = Fid({"--list-formats"});
    EXPECT_TRUE(Contains(text.out, "4022\ttext/plain\tPlain text\tclassic\n"));
    EXPECT_TRUE(Contains(text.out, "6003\tapplication/x-object\tELF relocatable object\textended\n"));
    Result csv = Fid({"--list-formats", "--format", "csv"});
    EXPECT_EQ(Lines(csv.out).front(), "id,name,media_type,catalogue\r");
}

}  // namespace
