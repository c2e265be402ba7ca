/*
 * Turns a leading #! line into a registry ID in two stages. ShebangInterpreter cuts the first line
 * into words, looks past env where that is the command, and yields a base name; ScriptFromShebang
 * then matches that name against a fixed table. Nothing is copied: the names are views into the
 * caller's bytes and last only as long as they do.
 */
#include "text/shebang.h"

#include <cstddef>

#include "formats/registry.h"

namespace fitext {
namespace {

using namespace std::string_view_literals;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool EndsLine(char c) { return c == '\n' || c == '\r'; }

// The #! line's words, one by one, up to the end of the line or the bytes.
struct LineWords {
    std::string_view line;

    // Consumes the word it returns, so each call moves on; once only blanks or nothing remain it
    // returns an empty view, which callers take as the end.
    std::string_view Next() {
        size_t from = 0;
        while (from < line.size() && IsBlank(line[from])) ++from;
        size_t to = from;
        while (to < line.size() && !IsBlank(line[to])) ++to;
        std::string_view word = line.substr(from, to - from);
        line.remove_prefix(to);
        return word;
    }
};

std::string_view BaseName(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// name, or name followed only by digits and dots (a version).
bool IsVersionOf(std::string_view command, std::string_view name) {
    // substr clamps, so a command shorter than name simply compares unequal. For "python3.11" the
    // rest is "3.11" and passes; "python3-config" fails at the hyphen.
    if (command.substr(0, name.size()) != name) return false;
    for (char c : command.substr(name.size()))
        if (!((c >= '0' && c <= '9') || c == '.')) return false;
    return true;
}

struct Interpreter {
    std::string_view name;
    bool versioned;  // python3.11 and the like count too
    uint16_t id;
};

constexpr Interpreter kInterpreters[] = {
    {"sh"sv, false, fiformat::kPosixShellScript},
    {"dash"sv, false, fiformat::kPosixShellScript},
    {"ash"sv, false, fiformat::kPosixShellScript},
    {"bash"sv, false, fiformat::kBashScript},
    {"python"sv, true, fiformat::kPythonScript},
    {"pypy"sv, true, fiformat::kPythonScript},
    {"perl"sv, true, fiformat::kPerlScript},
    {"ruby"sv, true, fiformat::kRubyScript},
    {"node"sv, false, fiformat::kNodeScript},
    {"nodejs"sv, false, fiformat::kNodeScript},
};

// env's own words before the command: options ("-S", "-i", "-u NAME") and
// variable settings (NAME=value).
bool IsEnvOption(std::string_view word) { return !word.empty() && word[0] == '-'; }
bool IsEnvSetting(std::string_view word) { return word.find('=') != std::string_view::npos; }
constexpr std::string_view kSplitOption = "-S";
bool EnvOptionTakesArgument(std::string_view word) { return word == "-u"sv || word == "-C"sv; }

}  // namespace

std::string_view ShebangInterpreter(std::span<const uint8_t> body) {
    std::string_view text(reinterpret_cast<const char *>(body.data()), body.size());
    if (text.substr(0, 2) != "#!"sv) return {};
    // Stopping at CR as well as LF keeps a CRLF line's CR out of the last word, where it would
    // spoil the table match.
    size_t end = 2;
    while (end < text.size() && !EndsLine(text[end])) ++end;
    LineWords words{text.substr(2, end - 2)};
    std::string_view command = BaseName(words.Next());
    if (command != "env"sv) return command;
    for (std::string_view word = words.Next(); !word.empty(); word = words.Next()) {
        if (IsEnvOption(word)) {
            // -S with its string joined to it: "-Spython3 -u".
            if (word.size() > kSplitOption.size() && word.substr(0, kSplitOption.size()) == kSplitOption)
                return BaseName(word.substr(kSplitOption.size()));
            // Drops the option's argument; otherwise NAME in "-u NAME python3" would be returned
            // as the command.
            if (EnvOptionTakesArgument(word)) words.Next();
            continue;
        }
        if (IsEnvSetting(word)) continue;
        return BaseName(word);
    }
    return {};
}

uint16_t ScriptFromShebang(std::span<const uint8_t> body) {
    std::string_view command = ShebangInterpreter(body);
    if (command.empty()) return 0;
    // Unversioned entries need an exact match: "bash" is found, "bash5" is not.
    for (const Interpreter &i : kInterpreters)
        if (i.versioned ? IsVersionOf(command, i.name) : command == i.name) return i.id;
    return 0;
}

}  // namespace fitext
