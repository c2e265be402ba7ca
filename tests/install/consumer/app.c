/* A program outside the project that uses the installed library and its
   bundled host: prints the ID and name of the file it is given. */
#include <stdio.h>

#include "fi/fi_host.h"

int main(int argc, char **argv) {
    uint16_t id = 0;
    char name[64];
    if (argc < 2 || FIIdFileEx(IOSPEC_PATH, argv[1], 0, &id, name, sizeof name) != 0) return 1;
    printf("%u %s\n", id, name);
    return 0;
}
