/*
 * fi.h - file-format identification.
 *
 * The identification API, and the host interface that the library calls.
 * Plain C (C99) so that C and C++ hosts can both use it.
 */
#ifndef FI_FI_H
#define FI_FI_H

#include <stdint.h>

/*
 * FI_API marks the functions of the public interface: the only names that
 * the shared libraries export (everything else in them is hidden). The
 * static libraries are made from the same objects, so the mark means the
 * same when building and when using either. A build may define FI_API
 * itself before including this header.
 */
#ifndef FI_API
#  if defined(__GNUC__) && !defined(_WIN32)
#    define FI_API __attribute__((visibility("default")))
#  else
#    define FI_API
#  endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Conventions. Identification functions return uint16_t 0 on success and
 * 0xFFFF (65535) when the file could not be examined; the catalogue and
 * name functions return int32_t counts or flags, never 0xFFFF. Every output
 * string is NUL-terminated and cut to its buffer's size less one; a NULL
 * buffer or a size of 0 receives nothing. The library reads files only
 * through the host's IOObject. Identifications may run on many threads at
 * once, each with its own IOObject.
 */

typedef int32_t IOERR;                       /* host calls: 0 success, non-zero failure */

#define IOSEEK_SET 0
#define IOSEEK_CUR 1
#define IOSEEK_END 2

#define IOINFO_NAME      3                   /* out: char[256], NUL-terminated file name */
#define IOINFO_ISSTORAGE 4                   /* out: NULL; answer 0 means "structured storage" */
#define IOINFO_CLASSID   5                   /* out: uint8_t[16], binary class-ID layout */

#define IOOPEN_STREAM  0x0B
#define IOOPEN_STORAGE 0x0C

/*
 * An open file as the host presents it. Every slot returns 0 on success and
 * non-zero on failure. Read stores in *count how many bytes it put in
 * buffer (0 at the end; never more than size); Seek takes an IOSEEK_...
 * mode; Tell gives the position; GetInfo answers one IOINFO_... question
 * into out; Open opens an element (IOOPEN_STREAM, IOOPEN_STORAGE) named by
 * an IOSubObjectSpec. The library closes the objects it opened (through
 * IOOpen or Open), and no other.
 */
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

/*
 * What the library asks of the host: four functions that the program
 * defines itself or takes from libfi_host (fi_host.h).
 *   IOOpen      0 with *out an open object, or non-zero (then the
 *               identification returns 0xFFFF). The library passes flags 1.
 *   UTGetString key 0x10000 | format ID asks for that format's display
 *               name: 0 with a NUL-terminated name of at most size bytes
 *               in buffer, or non-zero when there is none. The library
 *               terminates buffer[size - 1] itself after the call.
 *   UTGetGlobalOptionSet  the options in force, or NULL for none.
 *   UTGetOption 0 with the option's value in *(uint32_t *)value (and 4 in
 *               *size) when the set holds it, non-zero otherwise; the only
 *               option asked for is FIOPT_IDFLAGS.
 */
/* Supplied by the host. */
FI_API IOERR        IOOpen(IOObject **out, uint32_t specType, const void *spec, uint32_t flags);
FI_API IOERR        UTGetString(uint32_t key, char *buffer, uint32_t size, uint32_t reserved);
FI_API UTOptionSet *UTGetGlobalOptionSet(void);
FI_API IOERR        UTGetOption(UTOptionSet *set, uint32_t optionId, void *value, uint32_t *size);
                                             /* value: a uint32_t; *size: its capacity, 4 */

#define FIOPT_IDFLAGS    0x52A36u            /* a uint32_t of FI_IDFLAG_... bits */
#define FI_IDFLAG_TEXT      1u               /* unclaimed files go to the text fallback (4022 or 1999) */
#define FI_IDFLAG_EXTENDED  2u               /* the extended catalogue: current formats, IDs 6000..6999 */
#define FI_FIRST_EXTENDED_ID 6000           /* the extended catalogue's IDs: 6000..6999, never */
#define FI_LAST_EXTENDED_ID  6999           /* renumbered or reused */
#define FI_UNIDENTIFIED  1999
#define FI_TEXT          4022

typedef struct FIReader FIReader;            /* opaque */

/*
 * Identification.
 *   FIIdFile    opens spec (of the host's specType) with IOOpen, identifies
 *               it and closes it. 0 with *id the format ID: FI_UNIDENTIFIED
 *               (1999) when nothing claimed the file, FI_TEXT (4022) or 1999
 *               from the text fallback when FI_IDFLAG_TEXT is set. 0xFFFF
 *               with *id 0 when IOOpen failed or the reader could not be
 *               made. reserved is ignored.
 *   FIIdFileEx  FIIdFile, then on 0 the format's display name in nameBuffer
 *               (up to nameSize - 1 characters and a NUL) when the host has
 *               one; nameBuffer may be NULL. On 0xFFFF nameBuffer is left as
 *               it was.
 *   FIIdHandle  identifies an object the caller opened (not NULL); returns
 *               and sets *id as FIIdFile does, does not close the object,
 *               and leaves it at position 0.
 * Catalogue.
 *   FIGetFirstId, FIGetNextId  enumerate the format IDs that the host names,
 *               in ascending order, keeping their place in *state: 1 with
 *               *id and its name in nameBuffer while there is one; 0 at the
 *               end, with *id 9999 and nameBuffer's contents unspecified.
 *               The names come from UTGetString, so nameBuffer must not be
 *               NULL (the bundled host names nothing into a NULL buffer).
 *               After 0, start again with FIGetFirstId.
 *   FIGetIDString  the display name of formatId: its length, or 0 with
 *               buffer[0] = '\0' when it has none (IDs outside 1000..5015
 *               and 6000..6999 have none). Returns 0 and writes nothing when
 *               buffer is NULL or size is 0.
 * The reader, for a host's own checks.
 *   FIReaderCreate  a reader over io, or NULL when io is NULL or memory ran
 *               out. The reader does not own io.
 *   FIReaderFree  frees the reader and returns its IOObject, neither closed
 *               nor moved; NULL for a NULL reader.
 *   FIExtTextID  the text heuristic over the start of the reader's file:
 *               returns 0 with *id FI_TEXT or FI_UNIDENTIFIED; the reader's
 *               position is left wherever the scan stopped.
 */
FI_API uint16_t  FIIdFile(uint32_t specType, const void *spec, uint32_t reserved, uint16_t *id);
FI_API uint16_t  FIIdFileEx(uint32_t specType, const void *spec, uint32_t reserved, uint16_t *id,
                     char *nameBuffer, uint16_t nameSize);
FI_API uint16_t  FIIdHandle(IOObject *io, uint16_t *id);
FI_API int32_t   FIGetFirstId(uint16_t *state, uint16_t *id, char *nameBuffer, uint16_t nameSize);
FI_API int32_t   FIGetNextId(uint16_t *state, uint16_t *id, char *nameBuffer, uint16_t nameSize);
FI_API int32_t   FIGetIDString(uint16_t formatId, char *buffer, uint16_t size);
FI_API FIReader *FIReaderCreate(IOObject *io);
FI_API IOObject *FIReaderFree(FIReader *reader);
FI_API uint16_t  FIExtTextID(FIReader *reader, uint16_t *id);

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

/*
 * Names for an explanation. FIGetRuleName and FIGetCheckerName return the
 * name's length (after any cut to size - 1), or 0 with buffer[0] = '\0'
 * for a number that names nothing (rule 0, checker 0 included); 0 and
 * nothing written when buffer is NULL or size is 0.
 * FIIdHandleExplain returns and sets *id as FIIdHandle does and fills *why
 * (why may be NULL); on 0xFFFF, why->decidedBy is FI_DECIDED_FAILED.
 */
/* Name of an extended rule ("ELF header", "ZIP package: OOXML word"); its length, 0 if none. */
FI_API int32_t   FIGetRuleName(uint16_t rule, char *buffer, uint16_t size);

FI_API uint16_t  FIIdHandleExplain(IOObject *io, uint16_t *id, FIExplanation *why);

/*
 * What the catalogue knows of a format ID beyond its name: which catalogue
 * it belongs to, the family it is counted in, and the file-name extensions
 * its writers use. The strings are static and live as long as the library.
 * Returns 1 and fills *info for a format ID of either catalogue; returns 0
 * and leaves *info untouched for any other number, or when info is NULL.
 */
#define FI_CATALOGUE_CLASSIC  0
#define FI_CATALOGUE_EXTENDED 1

typedef struct FIFormatInfo {
    uint16_t    catalogue;                   /* FI_CATALOGUE_... */
    const char *family;                      /* "documents", "graphics", "archives", ... */
    const char *extensions;                  /* lower case, space-separated, no dots; "" if none */
} FIFormatInfo;

FI_API int32_t   FIGetFormatInfo(uint16_t formatId, FIFormatInfo *info);

/* Name of the checker routine keyed by checkerId ("FICheckHtml"); its length, 0 if none. */
FI_API int32_t   FIGetCheckerName(uint16_t checkerId, char *buffer, uint16_t size);

/*
 * What a signature-table entry (1-based, as FIExplanation.entry) tests, in
 * words read from its byte code ("bytes 'GIF8' '7'|'9' at offset 0",
 * "file-name extension .TGA"), written NUL-terminated to buffer; *tests
 * (may be NULL) gets the FI_ENTRY_TESTS_... bits of what it looks at.
 * Returns the length written, 0 for no such entry.
 */
#define FI_ENTRY_TESTS_BYTES     1u          /* bytes of the file */
#define FI_ENTRY_TESTS_EXTENSION 2u          /* the file-name extension */
#define FI_ENTRY_TESTS_CLASSID   4u          /* a structured storage's class ID */
#define FI_ENTRY_TESTS_CHECKER   8u          /* hands over to a checker */
FI_API int32_t   FIDescribeEntry(uint16_t entry, uint32_t *tests, char *buffer, uint16_t size);

#ifdef __cplusplus
}
#endif

#endif /* FI_FI_H */
