/* vorn disk index: keyed lists of record pointers in paged files, opened by
   name through the index catalogue, and the queries over them. */
#ifndef VORN_INDEX_H
#define VORN_INDEX_H

#include <stddef.h>
#include <stdint.h>

#include "frame.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Declares a handle-based interface: VORN_dbOpen yields the index that the key and query calls
   work on, and VORN_dbClose ends its use. Both types are opaque, so callers hold only pointers. A
   query goes through VORN_dbParse first, then is read either with VORN_dbList and VORN_dbGetNext
   or as a separate result set. */
typedef struct VORN_Index       VORN_Index;        /* the "ICB" handle */
typedef struct VORN_QueryResult VORN_QueryResult;

typedef uint32_t (*VORN_UserHashFn)(int32_t argument, const char *key);
typedef int32_t  (*VORN_FuzzyFn)(int16_t count, char **keys, float *scores, const char *term);

#define VORN_DB_ALL_RECORDS 0xFFFFFFFFu   /* VORN_dbGetNextQueryResult: the set of all records */

/* The codes of the index and its queries and their texts
   (VORN_dbQueryCodeEnum). VORN_dbOpen answers 1 and 2 with a handle, and
   VORN_dbDelete 18 for a delete that succeeded; 14 to 17 are internal and
   never returned. Where a code covers several causes, the message printed
   with it names the cause: 3 a name not in the catalogue, or a file that
   cannot be opened or has no valid header block (and VORN_dbFindMatch
   finding nothing, without a message); 5 the catalogue line at fault;
   6 a new file that cannot be opened for update (bad arguments print
   nothing); 9 a file that cannot be created, a page that cannot be taken,
   read or written, a damaged page, or a change through a handle opened
   read only; 12 a null pointer or an empty or overlong key (a pointer
   already stored prints nothing); 13 memory exhausted (a bad handle prints
   nothing). */
#define VORN_DB_CODES(X) \
    X(VORN_DB_OK,                  0, "") \
    X(VORN_DB_FILE_CREATED,        1, "New index file created") \
    X(VORN_DB_SEQUENCE_CREATED,    2, "New index sequence created") \
    X(VORN_DB_NOT_FOUND,           3, "Index not found in cross reference file") \
    X(VORN_DB_NO_CATALOGUE,        4, "Cross reference file not found") \
    X(VORN_DB_CATALOGUE_ERRORS,    5, "Cross reference file contains errors") \
    X(VORN_DB_BAD_PARAMETER,       6, "Parameter to VORN_dbOpen invalid") \
    X(VORN_DB_KEY_NOT_FOUND,       7, "Key could not be found in index") \
    X(VORN_DB_POINTER_NOT_FOUND,   8, "Key was found but user rec pointer was not in index") \
    X(VORN_DB_NO_SPACE,            9, "No space on disk for index") \
    X(VORN_DB_NO_NODE,            10, "No space on disk for index") \
    X(VORN_DB_KEY_EXISTS,         11, "Key already exists in index") \
    X(VORN_DB_DUPLICATE,          12, "User record pointer already exists in index or key/ptr null") \
    X(VORN_DB_BAD_HANDLE,         13, "Index closed or handle invalid") \
    X(VORN_DB_BITMASK,            14, "Bitmask flag") \
    X(VORN_DB_HASH_FULL,          15, "Hash table full") \
    X(VORN_DB_OVERFLOW,           16, "Overflow page generated") \
    X(VORN_DB_RELATION_DISCARDED, 17, "Relation discarded") \
    X(VORN_DB_BITMASK_CONVERTED,  18, "Bitmask will be converted to relation") \
    X(VORN_DB_IN_USE,             19, "Index file is in use by another process") \
    X(VORN_DB_NEEDS_RECOVERY,     20, "Index file has a journal: open it for update once to recover it")

enum { VORN_DB_CODES(VORN_CODE_ENUM) };

/* The negative answers of the queries, which are not codes of the list.
   VORN_dbParse answers 0, the position of a syntax error, or: */
enum { VORN_DB_PARSE_BAD_HANDLE = -1, VORN_DB_PARSE_NO_MEMORY = -2 };
/* VORN_dbList answers 0 and VORN_dbGetNext a record pointer, or: the end of
   the run (VORN_dbList: a bad handle), or a run that failed or never began. */
enum { VORN_DB_QUERY_END = -1, VORN_DB_QUERY_FAILED = -2 };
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
/* Grows the page buffers of the handle's file beyond the 32,767 that VORN_dbOpen can ask for, to
   pages buffers of 1024 bytes, keeping the pages they hold and their changes; memory is taken as
   buffers come into use.  A count not above the file's leaves them.  0, 6 for a count outside
   5..1048576, 13 bad handle or no memory (the buffers stay as they were). */
int32_t VORN_dbSetBufferPages(VORN_Index *index, int32_t pages);
/* Closes the handle without writing: the changes since the file's last completed flush are
   dropped (the insert cache and the changed page buffers), and the file keeps what that flush
   wrote; pages written since are rolled back from the journal by the next open for update.  From
   then on the other open handles of the same file cannot flush it (9): abandon or close them too,
   and open the file again.  0, 13 bad handle. */
int32_t VORN_dbAbandon(VORN_Index **index);

int32_t VORN_dbInsert(VORN_Index *index, const char *key, uint32_t pointer, int16_t mode);
int32_t VORN_dbInsertGroup(VORN_Index *index, const char *key, const uint32_t *pointers); /* 0-terminated */
int32_t VORN_dbDelete(VORN_Index *index, const char *key, uint32_t pointer);
int32_t VORN_dbDeleteAll(VORN_Index *index, const char *key);
int32_t VORN_dbFindMatch(VORN_Index *index, const char *pattern);
int32_t VORN_dbNextMatch(VORN_Index *index, char *out);          /* out >= 84 bytes */
int32_t VORN_dbSetNumRecords(VORN_Index *index, int32_t records);
int32_t VORN_dbSetInsertCacheSize(VORN_Index *index, int32_t size);
int32_t VORN_dbFlushInsertCache(VORN_Index *index);
/* Extension: the bucket chain that key hashes to, as the first page of the chain, written to *page
   (0 when the sequence has no bucket for it yet).  A fuzzy term of the key scores the stored keys of
   that chain alone, so that its expansion stays as it was while no key joins or leaves the chain
   and no split divides it; a host that keeps expansions compares the chains before and after a
   change.  The insert cache is written to the pages first, as a query writes it.  Page numbers
   are those of the sequence's file as it is: a chain of another file or of a rebuilt one is
   another chain.  0; 12 a null key or page, an empty key or one of more than 83 characters;
   9 a damaged tree or a failed write of the insert cache; 13 bad handle. */
int32_t VORN_dbKeyBucket(VORN_Index *index, const char *key, uint32_t *page);
VORN_Index *VORN_dbSetUserHashFunc(VORN_Index *index, VORN_UserHashFn function, int32_t argument);
void    VORN_dbGetUserHashFunc(VORN_Index *index, VORN_UserHashFn *function, int32_t *argument);
void    VORN_dbQueryCodeEnum(int32_t code, char *buffer);

int16_t VORN_dbParse(VORN_Index *index, const char *query, float threshold, VORN_FuzzyFn callback);
int32_t VORN_dbList(VORN_Index *index);
int32_t VORN_dbGetNext(VORN_Index *index);
int32_t VORN_dbFind(VORN_Index *index, const char *key);

/* Extension: a query given as keys and operators instead of a text, for a
   host that holds its keys already: nothing is quoted or parsed.  The items
   form a postfix program: a key is an operand, '#' (not) takes the last
   operand, '&' (and), '/' (or) and '$' (exclusive or) take the last two; so
   the items A B / C & are the query (A / B) & C.  A key's flag means what
   it means in a query text: ' ' the exact key; '?' the key and the stored
   keys that resemble it; 'P' those whose key part resembles the key's (the
   payload, if the key has one, must match); 'S' the same for the payload;
   '\\' every key whose key part is the key's when its payload is empty
   (the key ends in its backslash), else the exact key.  A key is looked up
   in its index, which must be open, or in the handle given here when its
   index is NULL.  Fuzzy keys are expanded with threshold and callback as
   VORN_dbParse expands them.  The program replaces the handle's, as a
   parsed one does, and runs the same way; no items give the program of an
   empty query text.
   Returns 0; -1 for a bad handle; -2 when memory runs out; else the number
   (from 1) of the first wrong item: an unknown type or flag, a null key or
   one of more than 79 characters, an index that is not open, an operator
   without its operands, or (the last item) a program that leaves more
   than one operand.  A negative count, or null items with a positive
   count, gives 1.  After a failure the handle has no program. */
typedef struct VORN_QueryItem {
  char type;          /* 'K' a key, or an operator: '#', '&', '/', '$' */
  char flag;          /* of a key: ' ', '?', 'P', 'S' or '\\' */
  VORN_Index *index;  /* of a key: the sequence it is looked up in; NULL: the handle's */
  const char *key;    /* of a key: its text */
} VORN_QueryItem;

int16_t VORN_dbParseKeys(VORN_Index *index, const VORN_QueryItem *items, int32_t count, float threshold,
                         VORN_FuzzyFn callback);

VORN_QueryResult *VORN_dbReturnQueryResult(VORN_Index *index);
uint32_t VORN_dbGetNextQueryResult(VORN_QueryResult *result);
void     VORN_dbDeleteQueryResult(VORN_QueryResult *result);

#ifdef __cplusplus
}
#endif

#endif
