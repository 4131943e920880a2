// The record pointers of one key across the three forms an entry takes:
// a direct pointer, a relation and a bitmap, with every transition
// between them as pointers are added and removed.
#ifndef VORN_INDEX_KEY_LISTS_H
#define VORN_INDEX_KEY_LISTS_H

#include <cstdint>

#include "index/index_handle.h"

namespace vorn {

// The relation limit: a relation that grows past it becomes a bitmap.
extern int32_t relationLimit;
constexpr int32_t kDefaultRelationLimit = 100;

// Inserts pointer under key (the insert of one pair, past any cache): 0,
// 11 (mode 1 and the key exists), 12 (the key holds the pointer already,
// or the pointer is 0 or the key empty or too long) or 9.
int insertPointer(Index *index, const char *key, uint32_t pointer, int mode);

// Each works on the entry that the last exact search found.
// 0, 12 (the key holds the pointer) or 9.
int addPointer(Index *index, uint32_t pointer);
// 0, 8 (not under the key), 18 (a bitmap became a relation) or 9.
int removePointer(Index *index, uint32_t pointer);
// Removes the entry with all its pointers: 0 or 9.
int removeKey(Index *index);

}  // namespace vorn

#endif
