// fid: identify files by their content.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fi/fi_host.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitUsage = 2;
constexpr uint16_t kNameSize = 256;

void Usage(FILE *to) {
    std::fputs("usage: fid [--no-text] FILE...\n"
               "Identify each FILE by its content and print 'FILE: NAME (ID)'.\n"
               "  --no-text  do not tell plain text from unidentified data\n",
               to);
}

std::string OpenFailureReason() {
    int err = IOLastOpenError();
    if (err == ENOTSUP) return "not a regular file";
    if (err == 0) return "cannot be opened";
    return std::strerror(err);
}

}  // namespace

int main(int argc, char **argv) {
    bool textFallback = true;
    std::vector<const char *> paths;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (!optionsDone && std::strcmp(arg, "--") == 0) { optionsDone = true; continue; }
        if (!optionsDone && std::strcmp(arg, "--no-text") == 0) { textFallback = false; continue; }
        if (!optionsDone && (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)) {
            Usage(stdout);
            return kExitOk;
        }
        if (!optionsDone && arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "fid: unknown option '%s'\n", arg);
            Usage(stderr);
            return kExitUsage;
        }
        paths.push_back(arg);
    }
    if (paths.empty()) {
        Usage(stderr);
        return kExitUsage;
    }

    UTOptionSet *options = UTCreateOptionSet();
    if (options != nullptr) {
        UTSetOption(options, FIOPT_IDFLAGS, textFallback ? 1u : 0u);
        UTSetGlobalOptionSet(options);
    }

    int status = kExitOk;
    for (const char *path : paths) {
        uint16_t id = 0;
        char name[kNameSize] = "";
        if (FIIdFileEx(IOSPEC_PATH, path, 0, &id, name, sizeof name) != 0) {
            std::fprintf(stderr, "fid: %s: %s\n", path, OpenFailureReason().c_str());
            status = kExitSomeFailed;
            continue;
        }
        std::printf("%s: %s (%u)\n", path, name[0] != '\0' ? name : "unnamed format", unsigned{id});
    }

    UTSetGlobalOptionSet(nullptr);
    UTFreeOptionSet(options);
    return status;
}
