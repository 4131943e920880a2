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

int32_t VORN_dbIsValidFile(const char *path, const char *creator);
int32_t VORN_dbGetMetadata(const char *path, char *destination, int32_t length);
int32_t VORN_dbSetMetadata(const char *path, const char *text);

VORN_Index *VORN_dbOpen(const char *name, char keyType, char keyLength, int32_t *returnCode,
                        int16_t bufferCount, int16_t initialPages, int16_t extensionPages,
                        const char *const *catalogue, const char *creator, int32_t accessMode);
int32_t VORN_dbClose(VORN_Index **index);
int32_t VORN_dbFlush(VORN_Index *index);
int32_t VORN_dbRemove(VORN_Index **index);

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
