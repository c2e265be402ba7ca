// One thing to identify, and what came of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fi/fi.h"

namespace fid {

// A descriptor closed when the last input holding it is done with it.
struct OwnedDescriptor {
    explicit OwnedDescriptor(int descriptor) : fd(descriptor) {}
    ~OwnedDescriptor();
    OwnedDescriptor(const OwnedDescriptor &) = delete;
    OwnedDescriptor &operator=(const OwnedDescriptor &) = delete;
    int fd;
};

// A path to open, bytes already taken in (standard input), or a path that
// failed before identification could start (an unreadable folder, a FIFO):
// all travel the same way so that every one of them is reported in input order.
struct Input {
    enum class Kind { Path, Memory, Failed };
    Kind kind = Kind::Path;
    std::string path;              // as given or as walked; "-" for standard input
    std::vector<uint8_t> bytes;    // Kind::Memory only
    std::string error;             // Kind::Failed only
    bool knownRegular = false;     // the walk saw a regular file: no need to look again
    bool sizeAsRead = false;       // and on a file system whose sizes reading agrees with: the
                                   // size is found only if identification asks for it
    std::string openPath;          // what to open when it is not path ("/dev/fd/0" for "-"); may be empty
    std::shared_ptr<OwnedDescriptor> descriptor;   // a spool file openPath names; kept open until done
};

// What an answer rests on: a closed set, each written as the word in
// BasisWord (the "basis" field of JSON and CSV).
enum class Basis : uint8_t {
    Signature,   // "signature": a table entry's bytes (or a storage's class ID)
    Checker,     // "checker": the checker an entry handed over to
    Extension,   // "extension": an entry that tests the file-name extension alone
    Text,        // "text": the text heuristic, after no entry matched
    Rule,        // "rule": an extended rule
    Nothing,     // "nothing": no entry matched and no text fallback claimed it (1999)
    Failed,      // "failed": not identified at all (see error)
};

// The warnings an answer can carry (the "warning" field): at most one.
// Arrays, not pointers to literals, so that each has one address in the
// whole program and Outcome::warning may be compared with them as pointers.
inline constexpr char kWarningExtensionAlone[] = "extension alone";
inline constexpr char kWarningExtensionMismatch[] = "extension mismatch";

struct Outcome {
    std::string path;
    bool identified = false;
    uint16_t id = 0;
    std::string_view name;         // display name, lasting as long as the program (FormatName); may be empty
    const char *mediaType = "";
    FIExplanation why{};
    std::string error;             // why it was not identified

    // The evidence, filled for every identified outcome.
    Basis basis = Basis::Failed;
    uint16_t entry = 0;            // deciding table entry, 1-based; 0 when none
    std::string checkerName;       // of why.checker ("FICheckHtml"); empty when none
    std::string ruleName;          // of why.rule; empty when none
    // The entry's tests in words; empty when there is no entry. Words that
    // last as long as the program (each entry is described once), so that
    // no outcome copies them.
    std::string_view evidence;
    const char *warning = nullptr; // kWarning...; null when none
    uint64_t size = 0;             // bytes in the object identified; with the evidence only
};

// "signature", "checker", "extension", "text", "rule", "nothing" or "failed".
const char *BasisWord(Basis basis);

}  // namespace fid
