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

/*
 * The bundled host defines fi.h's host functions thus:
 *   IOOpen      IOSPEC_PATH opens a regular file read-only (never waiting on
 *               a FIFO or device); IOSPEC_MEMORY wraps the caller's bytes
 *               without copying them. 0 with *out, or -1 with *out NULL
 *               (and IOLastOpenError saying why).
 *   UTGetString the display name of key 0x10000 | format ID: 0, cut to
 *               size - 1 characters and NUL-terminated; -1 for any other
 *               key, an ID without a name, a NULL buffer or a size of 0.
 *   UTGetGlobalOptionSet  the set given to UTSetGlobalOptionSet, or NULL.
 *   UTGetOption 0 with the value when the set holds optionId; -1 when it
 *               does not, when set or value is NULL, or when *size is less
 *               than 4 (size may be NULL).
 */

#define IOSPEC_PATH   1      /* spec: const char *, a NUL-terminated file-system path */
#define IOSPEC_MEMORY 2      /* spec: const IOMemorySpec * */

#define IOSPEC_STATED_PATH 3  /* spec: const IOStatedPathSpec * */
#define IOSPEC_REGULAR_PATH 4 /* spec: const char *, a path the caller knows names a regular file */

/* IOSPEC_REGULAR_PATH: the caller has seen that the path names a regular
   file (in its folder's listing, say), so the host does not ask the system
   again: it reads the file's first block at once, which refuses what has
   since become a folder or a FIFO as IOSPEC_PATH does, and finds the size
   only when identification needs it (never for a file shorter than that
   block). */

/* A path that the caller has just found, by stat, to be a regular file of
   `size` bytes: the host opens it without asking the system again. Unless
   the size is 0 it reads the file's first block at once, which refuses
   what has since become a folder or a FIFO as IOSPEC_PATH does. */
typedef struct IOStatedPathSpec {
    const char *path;
    uint64_t    size;
} IOStatedPathSpec;

typedef struct IOMemorySpec {
    const void *data;        /* must outlive the object */
    uint32_t    size;
    const char *name;        /* file name the object reports; may be NULL */
} IOMemorySpec;

/*
 * Option sets: pairs of option ID and uint32_t value (FIOPT_IDFLAGS).
 *   UTCreateOptionSet  an empty set, or NULL when memory ran out.
 *   UTFreeOptionSet    frees a set (NULL is ignored); if it is the global
 *                      set, there is no global set afterwards.
 *   UTSetOption        sets or replaces a value: 0, or -1 when set is NULL
 *                      or memory ran out.
 *   UTSetGlobalOptionSet  makes set the one identification consults, for
 *                      every thread; the set is not copied, so it must stay
 *                      alive (and unchanged while identifications run) until
 *                      it is replaced or freed.
 */
FI_API UTOptionSet *UTCreateOptionSet(void);
FI_API void         UTFreeOptionSet(UTOptionSet *set);
FI_API IOERR        UTSetOption(UTOptionSet *set, uint32_t optionId, uint32_t value);
FI_API void         UTSetGlobalOptionSet(UTOptionSet *set);   /* NULL: none (the default) */

/* Registered media type of a format ID; "application/octet-stream" when it has none. */
FI_API const char  *UTGetMediaType(uint16_t formatId);

/* Why the last IOOpen on this thread failed, as an errno value: 0 after a
   success; for a path, the system's error, ENOENT for an empty or NULL path,
   EISDIR for a folder, ENOTSUP for another object that is not a regular
   file, ENOMEM; EINVAL for a bad memory spec or an unknown spec type. Lets
   a tool say why a path could not be opened. */
FI_API int          IOLastOpenError(void);

#ifdef __cplusplus
}
#endif

#endif /* FI_FI_HOST_H */
