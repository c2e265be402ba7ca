/*
 * The C library's answers, for the Python package's tests to hold their own
 * against: reads paths, one a line, from standard input and prints one
 * tab-separated line per path,
 *     id  name  media_type  decided_by  entry  checker  rule  charset  entries_run
 * (checker and rule by name, "-" when none), or "error" when the path could
 * not be opened. The identification flags are the first argument; with
 * "memory" as the second, each file is read whole and identified as an
 * unnamed block of memory.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fi/fi_host.h"

enum { kLineSize = 4096, kNameSize = 256 };

static void Print(const char *text) { fputs(text[0] != '\0' ? text : "-", stdout); }

static void Report(IOObject *io) {
    uint16_t id = 0;
    FIExplanation why;
    char name[kNameSize] = "", checker[kNameSize] = "", rule[kNameSize] = "";
    if (FIIdHandleExplain(io, &id, &why) != 0) { puts("error"); return; }
    FIGetIDString(id, name, sizeof name);
    if (why.checker != 0) FIGetCheckerName(why.checker, checker, sizeof checker);
    if (why.rule != 0) FIGetRuleName(why.rule, rule, sizeof rule);
    printf("%u\t%s\t%s\t%u\t%u\t", id, name, UTGetMediaType(id), why.decidedBy, why.entry);
    Print(checker);
    putchar('\t');
    Print(rule);
    printf("\t%u\t%u\n", why.charset, why.entriesRun);
}

static unsigned char *ReadWhole(const char *path, long *size) {
    FILE *f = fopen(path, "rb");
    if (f == NULL) return NULL;
    unsigned char *data = NULL;
    if (fseek(f, 0, SEEK_END) == 0 && (*size = ftell(f)) >= 0 && fseek(f, 0, SEEK_SET) == 0) {
        data = malloc((size_t)*size + 1);
        if (data != NULL && fread(data, 1, (size_t)*size, f) != (size_t)*size) { free(data); data = NULL; }
    }
    fclose(f);
    return data;
}

static void Identify(const char *path, int memory) {
    IOObject *io = NULL;
    unsigned char *data = NULL;
    IOMemorySpec spec;
    if (memory) {
        long size = 0;
        data = ReadWhole(path, &size);
        if (data == NULL) { puts("error"); return; }
        spec.data = data;
        spec.size = (uint32_t)size;
        spec.name = NULL;
    }
    if (IOOpen(&io, memory ? IOSPEC_MEMORY : IOSPEC_PATH, memory ? (const void *)&spec : path, 1) != 0 ||
        io == NULL) {
        puts("error");
    } else {
        Report(io);
        io->Close(io);
    }
    free(data);
}

int main(int argc, char **argv) {
    if (argc < 2) { fputs("usage: reference FLAGS [memory] < paths\n", stderr); return 2; }
    int memory = argc > 2 && strcmp(argv[2], "memory") == 0;
    UTOptionSet *options = UTCreateOptionSet();
    UTSetOption(options, FIOPT_IDFLAGS, (uint32_t)strtoul(argv[1], NULL, 0));
    UTSetGlobalOptionSet(options);
    char line[kLineSize];
    while (fgets(line, sizeof line, stdin) != NULL) {
        line[strcspn(line, "\n")] = '\0';
        Identify(line, memory);
    }
    UTSetGlobalOptionSet(NULL);
    UTFreeOptionSet(options);
    return 0;
}
