// What the exported operations on an open sequence share: the flush of a
// handle and the refusal to change a file opened for reading only.
#ifndef VORN_INDEX_INDEX_ACCESS_H
#define VORN_INDEX_INDEX_ACCESS_H

#include "index/index_handle.h"

namespace vorn {

// Inserts the handle's cached triples, then writes the file's dirty pages,
// the root pages of its open sequences and its directory: 0 or 9.
int flushHandle(Index *index);
// True (after a message naming operation) when the file is read only.
bool refusesWrites(Index *index, const char *operation);

}  // namespace vorn

#endif
