/*
 * fi_host.h - the bundled host: file specifications, memory objects,
 * option sets, and the tables that map format IDs to names and media types.
 */
#ifndef FI_FI_HOST_H
#define FI_FI_HOST_H

#include "fi/fi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define IOSPEC_PATH   1      /* spec: const char *, a NUL-terminated file-system path */
#define IOSPEC_MEMORY 2      /* spec: const IOMemorySpec * */

#define IOSPEC_STATED_PATH 3  /* spec: const IOStatedPathSpec * */

/* A path that the caller has just found, by stat, to be a regular file of
   `size` bytes: the host opens it without asking the system again. */
typedef struct IOStatedPathSpec {
    const char *path;
    uint64_t    size;
} IOStatedPathSpec;

typedef struct IOMemorySpec {
    const void *data;        /* must outlive the object */
    uint32_t    size;
    const char *name;        /* file name the object reports; may be NULL */
} IOMemorySpec;

UTOptionSet *UTCreateOptionSet(void);
void         UTFreeOptionSet(UTOptionSet *set);
IOERR        UTSetOption(UTOptionSet *set, uint32_t optionId, uint32_t value);
void         UTSetGlobalOptionSet(UTOptionSet *set);   /* NULL: none (the default) */

/* Registered media type of a format ID; "application/octet-stream" when it has none. */
const char  *UTGetMediaType(uint16_t formatId);

/* The errno of the last failed IOOpen on this thread (0 when it did not come from
   the system); lets a tool say why a path could not be opened. */
int          IOLastOpenError(void);

#ifdef __cplusplus
}
#endif

#endif /* FI_FI_HOST_H */
