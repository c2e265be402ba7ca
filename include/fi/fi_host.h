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

typedef struct IOMemorySpec {
    const void *data;        /* must outlive the object */
    uint32_t    size;
    const char *name;        /* file name the object reports; may be NULL */
} IOMemorySpec;

FI_API UTOptionSet *UTCreateOptionSet(void);
FI_API void         UTFreeOptionSet(UTOptionSet *set);
FI_API IOERR        UTSetOption(UTOptionSet *set, uint32_t optionId, uint32_t value);
FI_API void         UTSetGlobalOptionSet(UTOptionSet *set);   /* NULL: none (the default) */

/* Registered media type of a format ID; "application/octet-stream" when it has none. */
FI_API const char  *UTGetMediaType(uint16_t formatId);

/* The errno of the last failed IOOpen on this thread (0 when it did not come from
   the system); lets a tool say why a path could not be opened. */
FI_API int          IOLastOpenError(void);

#ifdef __cplusplus
}
#endif

#endif /* FI_FI_HOST_H */
