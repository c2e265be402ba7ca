/* Loads a module with its own scope, as Python loads an extension
   (RTLD_LOCAL: nothing it brings is seen by anyone else), and has it
   identify a file. */
#include <dlfcn.h>
#include <stdio.h>

typedef int (*Identify)(const char *path, char *out, int size);

int main(int argc, char **argv) {
    if (argc < 3) return 2;
    void *module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == NULL) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    Identify identify = (Identify)dlsym(module, "module_identify");
    char answer[96];
    if (identify == NULL || identify(argv[2], answer, (int)sizeof answer) != 0) return 1;
    printf("%s\n", answer);
    return dlclose(module) == 0 ? 0 : 1;
}
