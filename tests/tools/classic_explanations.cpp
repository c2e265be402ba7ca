// Prints, for every file named on standard input (one path a line, relative
// to the folder given as argv[1]), the answer and explanation of FIIdFile
// without the extended flag, with the text fallback off and on:
//   path <TAB> flags <TAB> id <TAB> decidedBy <TAB> entry <TAB> checker <TAB> entriesRun
// Built against a given revision by tests/corpus/make-classic-explanations.sh,
// so that later revisions can be held to exactly these classic answers.
#include <cstdio>
#include <iostream>
#include <string>

#include "fi/fi_host.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: classic_explanations ROOT < paths\n");
        return 2;
    }
    const std::string root = argv[1];
    std::string path;
    while (std::getline(std::cin, path)) {
        for (uint32_t flags : {0u, 1u}) {
            UTOptionSet *set = UTCreateOptionSet();
            UTSetOption(set, FIOPT_IDFLAGS, flags);
            UTSetGlobalOptionSet(set);
            const std::string full = root + "/" + path;
            IOObject *io = nullptr;
            uint16_t id = 0;
            FIExplanation why{};
            if (IOOpen(&io, IOSPEC_PATH, full.c_str(), 1) == 0) {
                FIIdHandleExplain(io, &id, &why);
                io->Close(io);
            }
            UTSetGlobalOptionSet(nullptr);
            UTFreeOptionSet(set);
            std::printf("%s\t%u\t%u\t%u\t%u\t%u\t%u\n", path.c_str(), flags, id, why.decidedBy, why.entry,
                        why.checker, why.entriesRun);
        }
    }
    return 0;
}
