/*
 * fi.h - file-format identification.
 *
 * The identification API, and the host interface that the library calls.
 * Plain C (C99) so that C and C++ hosts can both use it.
 */
#ifndef FI_FI_H
#define FI_FI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t IOERR;                       /* host calls: 0 success, non-zero failure */

#define IOSEEK_SET 0
#define IOSEEK_CUR 1
#define IOSEEK_END 2

#define IOINFO_NAME      3                   /* out: char[256], NUL-terminated file name */
#define IOINFO_ISSTORAGE 4                   /* out: NULL; answer 0 means "structured storage" */
#define IOINFO_CLASSID   5                   /* out: uint8_t[16], binary class-ID layout */

#define IOOPEN_STREAM  0x0B
#define IOOPEN_STORAGE 0x0C

typedef struct IOObject IOObject;
struct IOObject {                            /* the library reads these seven slots only */
    IOERR (*Close)(IOObject *self);
    IOERR (*Read)(IOObject *self, void *buffer, uint32_t size, uint32_t *count);
    void  *Reserved;                         /* never called */
    IOERR (*Seek)(IOObject *self, uint16_t mode, int32_t offset);
    IOERR (*Tell)(IOObject *self, uint32_t *position);
    IOERR (*GetInfo)(IOObject *self, uint32_t infoId, void *out);
    IOERR (*Open)(IOObject **out, uint32_t openType, void *spec, uint32_t flags);
};

typedef struct IOSubObjectSpec {
    IOObject *parent;
    char      name[256];                     /* NUL-terminated element name */
} IOSubObjectSpec;

typedef struct UTOptionSet UTOptionSet;      /* opaque to the library */

/* Supplied by the host. */
IOERR        IOOpen(IOObject **out, uint32_t specType, const void *spec, uint32_t flags);
IOERR        UTGetString(uint32_t key, char *buffer, uint32_t size, uint32_t reserved);
UTOptionSet *UTGetGlobalOptionSet(void);
IOERR        UTGetOption(UTOptionSet *set, uint32_t optionId, void *value, uint32_t *size);
                                             /* value: a uint32_t; *size: its capacity, 4 */

#define FIOPT_IDFLAGS    0x52A36u            /* a uint32_t of FI_IDFLAG_... bits */
#define FI_IDFLAG_TEXT      1u               /* unclaimed files go to the text fallback (4022 or 1999) */
#define FI_IDFLAG_EXTENDED  2u               /* the extended catalogue: current formats, IDs 6000..6999 */
#define FI_UNIDENTIFIED  1999
#define FI_TEXT          4022

typedef struct FIReader FIReader;            /* opaque */

uint16_t  FIIdFile(uint32_t specType, const void *spec, uint32_t reserved, uint16_t *id);
uint16_t  FIIdFileEx(uint32_t specType, const void *spec, uint32_t reserved, uint16_t *id,
                     char *nameBuffer, uint16_t nameSize);
uint16_t  FIIdHandle(IOObject *io, uint16_t *id);
int32_t   FIGetFirstId(uint16_t *state, uint16_t *id, char *nameBuffer, uint16_t nameSize);
int32_t   FIGetNextId(uint16_t *state, uint16_t *id, char *nameBuffer, uint16_t nameSize);
int32_t   FIGetIDString(uint16_t formatId, char *buffer, uint16_t size);
FIReader *FIReaderCreate(IOObject *io);
IOObject *FIReaderFree(FIReader *reader);
uint16_t  FIExtTextID(FIReader *reader, uint16_t *id);

/*
 * Why an answer was given.
 *
 * FIIdHandleExplain identifies exactly as FIIdHandle does and also reports
 * what decided: the number of the signature-table entry (counted from 1),
 * the checker that entry handed over to, or the text heuristic.
 */
#define FI_DECIDED_NOTHING 0                 /* no entry matched: unidentified */
#define FI_DECIDED_ENTRY   1                 /* an entry's own format ID */
#define FI_DECIDED_CHECKER 2                 /* the checker that an entry handed over to */
#define FI_DECIDED_TEXT    3                 /* the text heuristic, after no entry matched */
#define FI_DECIDED_FAILED  4                 /* nothing was run (no reader could be made) */
#define FI_DECIDED_RULE    5                 /* an extended rule (FI_IDFLAG_EXTENDED): see rule. A strong
                                                signature leaves entry, checker and entriesRun 0; a rule
                                                that refines a classic answer keeps them as the classic
                                                walk left them */

typedef struct FIExplanation {
    uint16_t decidedBy;                      /* one of FI_DECIDED_... */
    uint16_t entry;                          /* deciding entry, 1-based; 0 when none */
    uint16_t checker;                        /* checker ID of that entry's CHECK; 0 when none */
    uint16_t entriesRun;                     /* table entries tried */
    uint16_t rule;                           /* extended rule that decided (FIGetRuleName), or that set
                                                aside a classic entry deciding by an extension that is
                                                only the start of the file's; 0 when none, and always 0
                                                without FI_IDFLAG_EXTENDED */
    uint16_t charset;                        /* FI_CHARSET_... of a text answer; FI_CHARSET_NONE otherwise */
} FIExplanation;

/* Character encodings that the extended text rules report. */
#define FI_CHARSET_NONE    0
#define FI_CHARSET_ASCII   1                 /* us-ascii */
#define FI_CHARSET_UTF8    2                 /* utf-8, with or without a byte-order mark */
#define FI_CHARSET_UTF16LE 3
#define FI_CHARSET_UTF16BE 4
#define FI_CHARSET_UTF32LE 5
#define FI_CHARSET_UTF32BE 6

/* Name of an extended rule ("ELF header", "ZIP package: OOXML word"); its length, 0 if none. */
int32_t   FIGetRuleName(uint16_t rule, char *buffer, uint16_t size);

uint16_t  FIIdHandleExplain(IOObject *io, uint16_t *id, FIExplanation *why);

/* Name of the checker routine keyed by checkerId ("FICheckHtml"); its length, 0 if none. */
int32_t   FIGetCheckerName(uint16_t checkerId, char *buffer, uint16_t size);

#ifdef __cplusplus
}
#endif

#endif /* FI_FI_H */
