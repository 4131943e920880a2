/* vorn disk index: keyed lists of record pointers in paged files, opened by
   name through the index catalogue, and the queries over them. */
#ifndef VORN_INDEX_H
#define VORN_INDEX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VORN_Index       VORN_Index;        /* the "ICB" handle */
typedef struct VORN_QueryResult VORN_QueryResult;

typedef uint32_t (*VORN_UserHashFn)(int32_t argument, const char *key);
typedef int32_t  (*VORN_FuzzyFn)(int16_t count, char **keys, float *scores, const char *term);

#define VORN_DB_ALL_RECORDS 0xFFFFFFFFu   /* VORN_dbGetNextQueryResult: the set of all records */

/* Durability levels of an index file (VORN_dbSetDurability).  At levels 1
   and 2, before a page that the file held at its last completed
   VORN_dbFlush or VORN_dbClose is overwritten, its old image goes to the
   journal PATH-journal beside the file (through the stream slots); the
   flush that completes deletes it (VORN_CB_REMOVE), or empties it where it
   cannot be deleted.  An update open that finds a journal writes the old
   images back first (9 when it cannot), so whatever instant a process
   dies, the next open sees the file as at its last completed flush; a
   read-only open that finds one fails with 20.  Pages that the file gained
   after its last flush are not cut off; the old directory no longer
   reaches them and a later extension writes them anew.  The index file's
   bytes are the same at every level.  The level of a file holds until the
   catalogue is unloaded with the last close; a file starts at level 1.  A
   change begun at level 0 stays without a journal until its flush.

   One writer: an update open takes an exclusive lock on the file
   (VORN_CB_LOCK), a read-only open a shared one, and an open that cannot
   have its lock fails at once with 19.

   An open checks the directory against the file before anything is
   written: the file must hold every page up to the last, and the free list
   must stay in range, hold free pages only and not loop; a file that fails
   gives 3 and one message.  A missing, empty or header-only file opened
   for update gets new contents (1); a creation that fails removes the
   half-made file. */
#define VORN_DB_DURABLE_NONE    0   /* pages written in place, no journal */
#define VORN_DB_DURABLE_JOURNAL 1   /* rollback journal: a crash leaves the file as at its last flush (default) */
#define VORN_DB_DURABLE_SYNC    2   /* as 1, and journal and file synced at each flush */

/* Return codes added after the first release:
   19  the index file is in use by another process: an update open holds an
       exclusive lock on it, a read-only open a shared one
   20  the index file has a journal left by a flush that did not complete:
       open it for update once to recover it */

int32_t VORN_dbIsValidFile(const char *path, const char *creator);
int32_t VORN_dbGetMetadata(const char *path, char *destination, int32_t length);
int32_t VORN_dbSetMetadata(const char *path, const char *text);

VORN_Index *VORN_dbOpen(const char *name, char keyType, char keyLength, int32_t *returnCode,
                        int16_t bufferCount, int16_t initialPages, int16_t extensionPages,
                        const char *const *catalogue, const char *creator, int32_t accessMode);
int32_t VORN_dbClose(VORN_Index **index);
int32_t VORN_dbFlush(VORN_Index *index);
int32_t VORN_dbRemove(VORN_Index **index);
int32_t VORN_dbSetDurability(VORN_Index *index, int32_t level); /* sets the level of the handle's file;
                                                                   0, 6 for a level outside 0..2, 13 bad handle */

int32_t VORN_dbInsert(VORN_Index *index, const char *key, uint32_t pointer, int16_t mode);
int32_t VORN_dbInsertGroup(VORN_Index *index, const char *key, const uint32_t *pointers); /* 0-terminated */
int32_t VORN_dbDelete(VORN_Index *index, const char *key, uint32_t pointer);
int32_t VORN_dbDeleteAll(VORN_Index *index, const char *key);
int32_t VORN_dbFindMatch(VORN_Index *index, const char *pattern);
int32_t VORN_dbNextMatch(VORN_Index *index, char *out);          /* out >= 84 bytes */
int32_t VORN_dbSetNumRecords(VORN_Index *index, int32_t records);
int32_t VORN_dbSetInsertCacheSize(VORN_Index *index, int32_t size);
int32_t VORN_dbFlushInsertCache(VORN_Index *index);
VORN_Index *VORN_dbSetUserHashFunc(VORN_Index *index, VORN_UserHashFn function, int32_t argument);
void    VORN_dbGetUserHashFunc(VORN_Index *index, VORN_UserHashFn *function, int32_t *argument);
void    VORN_dbQueryCodeEnum(int32_t code, char *buffer);

int16_t VORN_dbParse(VORN_Index *index, const char *query, float threshold, VORN_FuzzyFn callback);
int32_t VORN_dbList(VORN_Index *index);
int32_t VORN_dbGetNext(VORN_Index *index);
int32_t VORN_dbFind(VORN_Index *index, const char *key);
VORN_QueryResult *VORN_dbReturnQueryResult(VORN_Index *index);
uint32_t VORN_dbGetNextQueryResult(VORN_QueryResult *result);
void     VORN_dbDeleteQueryResult(VORN_QueryResult *result);

#ifdef __cplusplus
}
#endif

#endif
