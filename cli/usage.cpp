/*
 * Writes the program's fixed texts, the help, the version line and the hint, to a stream the
 * caller picks, so the same text can go to standard output or standard error. The functions share
 * no state and can be called in any order. They neither exit nor report a failed write: the caller
 * chooses the exit status and has to ask the stream whether the output got through.
 */
#include "usage.h"

#include "standard_input.h"

#ifndef FID_VERSION
// Stands in when the build defines no version, which makes the version line "fid unknown". A build
// that does define it must give a quoted string literal, because PrintVersion joins it to its
// neighbours at compile time.
#define FID_VERSION "unknown"
#endif

namespace fid {

void PrintHelp(std::FILE *to) {
    // The whole help is one printf format made of adjacent literals, so a percent sign meant as
    // text has to be doubled, and each line needs its own \n. Backslashes the reader should see
    // are doubled too. The single %zu takes the memory limit, a size_t, shifted right by 20 to
    // turn bytes into MiB: 67108864 would print as 64, and a part of a MiB is dropped. Taking the
    // figure from the constant keeps the help in step with it.
    std::fprintf(to,
        "Usage: fid [OPTIONS] PATH...\n"
        "       fid [OPTIONS] --files-from FILE [PATH...]\n"
        "       fid --list-formats [--format FORMAT]\n"
        "Identify the format of each file by its content.\n"
        "\n"
        "Inputs:\n"
        "  PATH                   a file; '-' is standard input (a redirected file is read where\n"
        "                         it is; a pipe is held in memory, past %zu MiB in an unlinked\n"
        "                         temporary file)\n"
        "  -r, --recursive        walk folders, each folder's entries in sorted order\n"
        "      --follow           follow symbolic links met in a walk (never walks a loop twice)\n"
        "  -x, --one-file-system  a walk does not go into folders on other file systems\n"
        "      --exclude GLOB     a walk leaves out entries whose name or path matches GLOB\n"
        "                         (fnmatch; may be given more than once)\n"
        "      --files-from FILE  read paths from FILE, one per line ('-': standard input)\n"
        "  -0, --null             the paths of --files-from are NUL-separated (find -print0)\n"
        "\n"
        "Output:\n"
        "                         default: one line 'PATH: NAME (ID)' per file\n"
        "  -b, --brief            leave out the path\n"
        "      --mime             print the media type (with its charset for text) instead of\n"
        "                         name and ID\n"
        "      --format FORMAT    text (default), json (JSON Lines) or csv (RFC 4180, with a\n"
        "                         header); both carry basis, entry, checker, rule and warning\n"
        "      --explain          say in words what decided: the bytes of the deciding table\n"
        "                         entry, the checker, the text heuristic, the extended rule, or\n"
        "                         nothing; and the warning, if any\n"
        "      --raw              print paths as they are; by default control characters and\n"
        "                         bytes that are not UTF-8 are escaped (\\033, \\n)\n"
        "      --summary          after the run, a table of formats by count and a line of\n"
        "                         files named, unidentified, text and failed\n"
        "      --report FILE      write a collection report (one HTML page) to FILE\n"
        "      --list-formats     list every format ID as ID, media type, name and catalogue\n"
        "                         (classic or extended), then exit\n"
        "\n"
        "Identification:\n"
        "                         default: the extended catalogue (IDs 6000-6999 added to the\n"
        "                         classic ones) with the text fallback\n"
        "      --classic          the classic catalogue only: exactly the library's answers\n"
        "                         without FI_IDFLAG_EXTENDED\n"
        "      --no-text          no text fallback: what nothing claims is unidentified (1999),\n"
        "                         never plain text (4022)\n"
        "  -j, --jobs N           identify on N threads (0 or none: the number of cores);\n"
        "                         the output is the same for any N\n"
        "\n"
        "Other:\n"
        "  -q, --quiet            no progress line on standard error\n"
        "  -h, --help             show this help and exit\n"
        "  -V, --version          show the version and exit\n"
        "Long options may be shortened to any prefix that names one option alone.\n"
        "\n"
        "Every path that cannot be identified gets a line 'fid: PATH: reason' on standard\n"
        "error (with --format json, its JSON error record) and the run goes on; JSON and\n"
        "CSV output also carry a record for it. FIFOs, devices and sockets are reported,\n"
        "never read.\n"
        "Exit status: 0 when every path was identified; 1 when some could not be, or\n"
        "standard output could not be written; 2 for a usage error (a --files-from list\n"
        "that is missing or a folder included).\n",
        kStandardInputMemoryLimit >> 20);
}

// The three literals become one string before the program runs. It is written with fputs, not as a
// format, so a percent sign in the version prints as it is; fputs adds no line end, hence the \n.
void PrintVersion(std::FILE *to) { std::fputs("fid " FID_VERSION "\n", to); }

// Names --help literally, so it has to change along with that option's name.
void PrintUsageHint(std::FILE *to) { std::fputs("Try 'fid --help' for more information.\n", to); }

}  // namespace fid
