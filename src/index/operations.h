// The operations on the keys of an open sequence that the exported
// functions call once the handle is checked.  Each returns the code of
// its exported function.
#ifndef VORN_INDEX_OPERATIONS_H
#define VORN_INDEX_OPERATIONS_H

#include <cstdint>

#include "index/index_handle.h"

namespace vorn {

// VORN_dbInsert of a key that is not empty: through the insert cache when
// the handle has one.
int insertKey(Index *index, const char *key, uint32_t pointer, int16_t mode);
// VORN_dbInsertGroup: the pointers up to the first 0 under key.
int insertGroup(Index *index, const char *key, const uint32_t *pointers);
// VORN_dbDelete: pointer from under key.
int deletePointer(Index *index, const char *key, uint32_t pointer);
// VORN_dbDeleteAll: key with all its pointers.
int deleteKey(Index *index, const char *key);
// VORN_dbFindMatch: the first key whose key part is pattern's.
int startMatch(Index *index, const char *pattern);
// VORN_dbNextMatch: the payload of the next key found by the match, -1 at
// the end.
int nextMatch(Index *index, char *out);
// VORN_dbSetNumRecords: the relation limit for a file of records records.
int32_t setRelationLimit(int32_t records);
// VORN_dbSetBufferPages: grows the page buffers of the handle's file.
int setBufferPages(Index *index, int32_t pages);

}  // namespace vorn

#endif
