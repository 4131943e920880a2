// The insert cache of a handle: (key, pointer, mode) triples gathered in
// memory and inserted as one sorted pass when the cache fills or is flushed.
#ifndef VORN_INDEX_INSERT_CACHE_H
#define VORN_INDEX_INSERT_CACHE_H

#include <cstdint>

#include "index/index_handle.h"

namespace vorn {

// Adds a triple to the cache, flushing it when it is full: the flush's
// code, or 13 when memory runs out.
int cacheInsert(Index *index, const char *key, uint32_t pointer, int16_t mode);
// Inserts the cached triples: the code of the last one, unless an earlier
// one failed for a reason other than an existing key or pointer.
int flushInsertCache(Index *index);
// A smaller cache is flushed first: 0, 13 (memory) or the flush's failure.
int resizeInsertCache(Index *index, int32_t size);
void releaseInsertCache(Index *index);

}  // namespace vorn

#endif
