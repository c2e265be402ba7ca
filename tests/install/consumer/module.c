/* A module loaded at run time, as a language binding is (a Python extension,
   say): built on the installed library, and loaded by a program that knows
   nothing of fi. */
#include <stdio.h>

#include "fi/fi_host.h"

#ifdef __cplusplus
extern "C" int module_identify(const char *path, char *out, int size);
#endif

/* Writes "ID name" for the file at path into out; 0, or 1 when it could not be examined. */
int module_identify(const char *path, char *out, int size) {
    uint16_t id = 0;
    char name[64];
    if (FIIdFileEx(IOSPEC_PATH, path, 0, &id, name, sizeof name) != 0) return 1;
    snprintf(out, (size_t)size, "%u %s", id, name);
    return 0;
}
