/*
 * libfi linked with a host of its own, written in C99. That this links at
 * all shows that libfi defines none of the host functions; the checks below
 * show that the library calls them as a host expects.
 */
#include <stdio.h>
#include <string.h>

#include "fi/fi.h"

/* The one specType that IOOpen below accepts, with spec then being a NUL-terminated string; main
   passes 99 to get a refusal. */
#define SPEC_BUFFER 7u

typedef struct BufferObject {
    /* Must stay the first member: the callbacks receive an IOObject pointer and cast it straight
       back to BufferObject. */
    IOObject io;
    const char *data;
    uint32_t size;
    uint32_t pos;
    int closed;
} BufferObject;

/* The single object behind every successful IOOpen, so a second open overwrites the first. Being
   static, it still exists after the library closes it, which lets main read closed. */
static BufferObject theObject;
static int stringLookups;

static IOERR BufClose(IOObject *self) { ((BufferObject *)self)->closed = 1; return 0; }
static IOERR BufRead(IOObject *self, void *buffer, uint32_t size, uint32_t *count) {
    BufferObject *b = (BufferObject *)self;
    /* BufSeek lets pos go past size, and there the unsigned subtraction would wrap to a huge
       count. Zero bytes with return value 0 is how the end of data shows. */
    uint32_t n = b->pos < b->size ? b->size - b->pos : 0;
    if (n > size) n = size;
    memcpy(buffer, b->data + b->pos, n);
    b->pos += n;
    *count = n;
    return 0;
}
static IOERR BufSeek(IOObject *self, uint16_t mode, int32_t offset) {
    BufferObject *b = (BufferObject *)self;
    /* Any mode other than set or current counts from the end. The sum is formed in 64 bits so that
       a negative result can be seen: pos 2 with offset -5 gives -3, which is refused with pos
       unchanged. */
    int64_t base = mode == IOSEEK_SET ? 0 : mode == IOSEEK_CUR ? (int64_t)b->pos : (int64_t)b->size;
    if (base + offset < 0) return -1;
    b->pos = (uint32_t)(base + offset);
    return 0;
}
static IOERR BufTell(IOObject *self, uint32_t *position) { *position = ((BufferObject *)self)->pos; return 0; }
static IOERR BufGetInfo(IOObject *self, uint32_t infoId, void *out) {
    (void)self;
    if (infoId == IOINFO_NAME) { strcpy((char *)out, "notes.txt"); return 0; }
    return -1;
}
static IOERR BufOpen(IOObject **out, uint32_t openType, void *spec, uint32_t flags) {
    (void)out; (void)openType; (void)spec; (void)flags;
    return -1;
}

IOERR IOOpen(IOObject **out, uint32_t specType, const void *spec, uint32_t flags) {
    (void)flags;
    if (specType != SPEC_BUFFER) return -1;
    /* Clears pos and closed left by an earlier open. A refused specType returns before this,
       leaving the object and *out untouched. */
    memset(&theObject, 0, sizeof theObject);
    theObject.io.Close = BufClose;
    theObject.io.Read = BufRead;
    theObject.io.Seek = BufSeek;
    theObject.io.Tell = BufTell;
    theObject.io.GetInfo = BufGetInfo;
    theObject.io.Open = BufOpen;
    /* The string is borrowed, not copied, so it must outlive the reads. */
    theObject.data = (const char *)spec;
    theObject.size = (uint32_t)strlen((const char *)spec);
    *out = &theObject.io;
    return 0;
}

IOERR UTGetString(uint32_t key, char *buffer, uint32_t size, uint32_t reserved) {
    const char *name = NULL;
    (void)reserved;
    /* Counted before the key is examined, so lookups of unknown IDs count too. */
    ++stringLookups;
    switch (key) {
        case 0x10000u | 1000: name = "Format one thousand"; break;
        case 0x10000u | 1003: name = "Format 1003"; break;
        case 0x10000u | 4022: name = "Some text"; break;
        default: return -1;
    }
    /* Refused here because size - 1 would wrap. The terminator is written separately below since
       strncpy adds none when the name has size - 1 or more characters. */
    if (size == 0) return -1;
    strncpy(buffer, name, size - 1);
    buffer[size - 1] = '\0';
    return 0;
}

static int optionSet;
/* The address serves only as a non-null handle; UTGetOption compares it with NULL and never reads
   through it. */
UTOptionSet *UTGetGlobalOptionSet(void) { return (UTOptionSet *)&optionSet; }
IOERR UTGetOption(UTOptionSet *set, uint32_t optionId, void *value, uint32_t *size) {
    if (set == NULL || optionId != FIOPT_IDFLAGS || size == NULL || *size != 4) return -1;
    *(uint32_t *)value = 1;
    return 0;
}

static int failures;
/* Records a failure and carries on, so one run reports them all; main turns the count into the
   exit status. */
#define CHECK(cond) do { if (!(cond)) { fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); ++failures; } } while (0)

int main(void) {
    uint16_t id = 1, state = 0;
    char name[64];

    /* Identification through the host's IOOpen, with the text fallback on. */
    CHECK(FIIdFileEx(SPEC_BUFFER, "plain words, nothing more.\r\n", 0, &id, name, sizeof name) == 0);
    CHECK(id == FI_TEXT);
    CHECK(strcmp(name, "Some text") == 0);
    CHECK(theObject.closed == 1);

    /* A failed open: 0xFFFF, ID 0, and no name lookup. */
    stringLookups = 0;
    CHECK(FIIdFileEx(99, "x", 0, &id, name, sizeof name) == 0xFFFF);
    CHECK(id == 0);
    CHECK(stringLookups == 0);

    /* The catalogue enumerates exactly the IDs this host names. */
    CHECK(FIGetFirstId(&state, &id, name, sizeof name) == 1 && id == 1000);
    CHECK(strcmp(name, "Format one thousand") == 0);
    CHECK(FIGetNextId(&state, &id, name, sizeof name) == 1 && id == 1003);
    CHECK(FIGetNextId(&state, &id, name, sizeof name) == 1 && id == 4022);
    /* The end of the enumeration returns 0 and still writes the ID, as 9999. */
    CHECK(FIGetNextId(&state, &id, name, sizeof name) == 0 && id == 9999);

    /* Names only for 1000..5015; a null buffer gets nothing. */
    strcpy(name, "junk");
    CHECK(FIGetIDString(999, name, sizeof name) == 0 && name[0] == '\0');
    /* The result is the name's length without its terminator: "Some text" has 9 characters. */
    CHECK(FIGetIDString(4022, name, sizeof name) == 9);
    CHECK(FIGetIDString(1001, name, sizeof name) == 0 && name[0] == '\0');
    CHECK(FIGetIDString(4022, NULL, 10) == 0);

    if (failures == 0) printf("own host: all checks passed\n");
    return failures == 0 ? 0 : 1;
}
