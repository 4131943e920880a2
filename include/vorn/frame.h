/* vorn library frame: start and end of the library, the callback table
   through which every allocation, file access and message of the library
   passes, and the form of the families' return codes. */
#ifndef VORN_FRAME_H
#define VORN_FRAME_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VORN_CB_MALLOC = 0, VORN_CB_REALLOC = 1, VORN_CB_FREE = 2,
    VORN_CB_FOPEN = 3, VORN_CB_FCLOSE = 4, VORN_CB_FFLUSH = 5,
    VORN_CB_FEOF = 6, VORN_CB_FSEEK = 7, VORN_CB_REWIND = 8,
    VORN_CB_FGETC = 9, VORN_CB_FGETS = 10, VORN_CB_FREAD = 11,
    VORN_CB_FWRITE = 12, VORN_CB_PRINTF = 13, VORN_CB_FPRINTF = 14,
    VORN_CB_REMOVE = 15, VORN_CB_FSYNC = 16, VORN_CB_LOCK = 17,
    VORN_CB_COUNT = 18
};

/* Return codes. Every exported operation answers 0 for success or a code of
   its family; each family lists its codes once, as X(name, number, text)
   entries of a list macro (VORN_MK_CODES, VORN_AS_CODES, VORN_MT_CODES,
   VORN_DB_CODES), and its QueryCodeEnum writes the text of a code (at most
   64 characters; "Return code undefined" for a number not in the list).
   The headers turn each list into constants with VORN_CODE_ENUM:
   enum { VORN_DB_CODES(VORN_CODE_ENUM) }; a host may apply its own X. */
#define VORN_CODE_ENUM(name, number, text) name = number,
#define VORN_CODE_UNDEFINED_TEXT "Return code undefined"

typedef void (*VORN_Callback)(void);          /* untyped slot value */

typedef void  *(*VORNCB_MallocFn)(size_t size);
typedef void  *(*VORNCB_ReallocFn)(void *block, size_t size);
typedef void   (*VORNCB_FreeFn)(void *block);
typedef void  *(*VORNCB_FopenFn)(const char *path, const char *mode);
typedef int    (*VORNCB_FcloseFn)(void *stream);
typedef int    (*VORNCB_FflushFn)(void *stream);
typedef int    (*VORNCB_FeofFn)(void *stream);
typedef int    (*VORNCB_FseekFn)(void *stream, int32_t offset, int32_t origin);
typedef void   (*VORNCB_RewindFn)(void *stream);
typedef int    (*VORNCB_FgetcFn)(void *stream);
typedef char  *(*VORNCB_FgetsFn)(char *buffer, int32_t size, void *stream);
typedef size_t (*VORNCB_FreadFn)(void *buffer, size_t size, size_t count, void *stream);
typedef size_t (*VORNCB_FwriteFn)(const void *buffer, size_t size, size_t count, void *stream);
typedef void   (*VORNCB_PrintfFn)(const char *text);
typedef void   (*VORNCB_FprintfFn)(void *stream, const char *text);

/* Slots 15 to 17 came after the first release; VORN_cbReset fills them with
   defaults over the C library and POSIX.  A host whose VORN_CB_FOPEN gives
   streams that are not FILE * must replace VORN_CB_FSYNC and VORN_CB_LOCK
   too, or set them to NULL: a NULL fsync slot syncs nothing, a NULL lock
   slot locks nothing.  The remove slot deletes index journals by the name
   given to VORN_CB_FOPEN; where it is NULL or fails, the journal is emptied
   through VORN_CB_FOPEN instead. */
typedef int (*VORNCB_RemoveFn)(const char *path);        /* 0 on success (default: remove) */
typedef int (*VORNCB_FsyncFn)(void *stream);             /* 0 on success (default: fflush + fsync of fileno) */
typedef int (*VORNCB_LockFn)(void *stream, int32_t mode); /* mode 0 unlock, 1 shared, 2 exclusive; never waits;
                                                            0 on success, -1 when held elsewhere
                                                            (default: flock on fileno, LOCK_NB) */

void          VORN_LibInit(void);
void          VORN_LibExit(void);
void          VORN_cbReset(void);
int32_t       VORN_cbSet(int32_t slot, VORN_Callback function); /* slot outside 0..17: returns -1, changes nothing */
VORN_Callback VORN_cbGet(int32_t slot);                         /* slot outside 0..17: NULL */

#ifdef __cplusplus
}
#endif

#endif
